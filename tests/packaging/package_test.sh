#!/usr/bin/env bash
# Checks of the Debian package that the package target makes.
# Usage: package_test.sh contents DEB SOURCE_DIR VERSION   files, modes, owners and fields
#        package_test.sh lintian DEB                       lintian --pedantic -I reports no tag
#        package_test.sh staged BUILD_DIR SOURCE_DIR       a DESTDIR install runs an example
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"
ok() { echo "ok: $*"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

icon_sizes=(16 22 24 32 48 64 128 256)

# The files the package must hold, one per line, with the mode each must have.
expected_files() {
  local source="$1" size example
  echo "-rwxr-xr-x ./usr/bin/velmora"
  echo "-rw-r--r-- ./usr/lib/velmora/modules/velmora-qt-window.so"
  echo "-rw-r--r-- ./usr/share/applications/velmora.desktop"
  for size in "${icon_sizes[@]}"; do
    echo "-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/velmora.png"
  done
  echo "-rw-r--r-- ./usr/share/man/man1/velmora.1.gz"
  echo "-rw-r--r-- ./usr/share/lintian/overrides/velmora"
  echo "-rw-r--r-- ./usr/share/bash-completion/completions/velmora"
  echo "-rw-r--r-- ./usr/share/zsh/vendor-completions/_velmora"
  echo "-rw-r--r-- ./usr/share/fish/vendor_completions.d/velmora.fish"
  echo "-rw-r--r-- ./usr/share/metainfo/io.github.velmora.velmora.metainfo.xml"
  for doc in README.md changelog.gz check-output.md copyright task-document.md \
    task-document.schema.json run-report.schema.json; do
    echo "-rw-r--r-- ./usr/share/doc/velmora/$doc"
  done
  for example in "$source"/examples/*.json; do
    echo "-rw-r--r-- ./usr/share/doc/velmora/examples/$(basename "$example")"
  done
}

check_contents() {
  local deb="$1" source="$2" version="$3"
  [ -f "$deb" ] || { fail "no package at $deb"; return; }
  dpkg-deb -c "$deb" >"$work/listing"

  # Mode and path of every plain file, and every entry's owner.
  awk '$1 !~ /^d/ { print $1, $6 }' "$work/listing" | sort >"$work/files"
  expected_files "$source" | sort >"$work/expected"
  if diff -u "$work/expected" "$work/files" >"$work/diff"; then
    ok "the package holds exactly the expected files, with their modes"
  else
    fail "files or modes differ (- expected, + in the package):"
    grep '^[-+][-d]' "$work/diff" || true
  fi
  local bad
  bad="$(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $6 }' "$work/listing")"
  [ -z "$bad" ] && ok "folders are 0755" || fail "folders not 0755: $bad"
  bad="$(awk '$2 != "root/root" { print $2, $6 }' "$work/listing")"
  [ -z "$bad" ] && ok "everything belongs to root/root" || fail "not owned by root: $bad"

  local field value
  for field in Package:velmora "Version:$version" Section:utils \
    "Architecture:$(dpkg --print-architecture)"; do
    value="$(dpkg-deb -f "$deb" "${field%%:*}")"
    [ "$value" = "${field#*:}" ] && ok "field $field" || fail "field ${field%%:*} is [$value]"
  done
  value="$(dpkg-deb -f "$deb" Maintainer)"
  [[ "$value" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] && ok "maintainer [$value]" ||
    fail "maintainer [$value] is not 'Name <address>'"
  value="$(dpkg-deb -f "$deb" Depends)"
  # Worked out from the binary: the libraries it links appear.
  for library in libc6 libqt6widgets6 libqt6core6 libspdlog libelf1; do
    grep -Eq "(^|, )$library" <<<"$value" && ok "depends on $library" ||
      fail "Depends [$value] lacks $library"
  done
  # Nothing the package holds calls a crypto library.
  grep -Eq "(^|, )libssl" <<<"$value" && fail "Depends [$value] names libssl" ||
    ok "depends on no libssl"
  value="$(dpkg-deb -f "$deb" Recommends)"
  grep -Eq "(^|, )qt6-wayland($| |,)" <<<"$value" && ok "recommends qt6-wayland" ||
    fail "Recommends [$value] lacks qt6-wayland"
  value="$(dpkg-deb -f "$deb" Description)"
  [ "$(wc -l <<<"$value")" -ge 3 ] && ok "short and long description" ||
    fail "description [$value] has no long part"

  dpkg-deb -x "$deb" "$work/root"
  local root="$work/root"
  value="$(file -b "$root/usr/bin/velmora")"
  [[ "$value" == *", stripped"* ]] && ok "the program is stripped" || fail "not stripped: $value"
  value="$(readelf -d "$root/usr/bin/velmora" | grep -E 'RPATH|RUNPATH' || true)"
  [ -z "$value" ] && ok "the program has no run path" || fail "run path: $value"
  # The version note survives stripping: the program can tell its version.
  value="$(readelf -n "$root/usr/bin/velmora" | grep -c Velmora || true)"
  [ "$value" -ge 1 ] && ok "the version note is kept" || fail "the version note is gone"

  for size in "${icon_sizes[@]}"; do
    value="$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/velmora.png")"
    [[ "$value" == "PNG image data, $size x $size,"* ]] ||
      fail "icon ${size}x${size} is [$value]"
  done
  ok "every icon has the size of its folder"

  # Compressed without name and time stamp, as Debian wants (reproducible bytes).
  local gz
  for gz in usr/share/man/man1/velmora.1.gz usr/share/doc/velmora/changelog.gz; do
    value="$(od -An -tx1 -j3 -N5 "$root/$gz" | tr -d ' \n')"
    [ "$value" = 0000000000 ] && ok "$gz has no name or time stamp" ||
      fail "$gz header flags and time [$value]"
  done
  value="$(zcat "$root/usr/share/doc/velmora/changelog.gz" | dpkg-parsechangelog -l- -S Version)"
  [ "$value" = "$version" ] && ok "the changelog's newest entry is $version" ||
    fail "the changelog's newest entry is [$value], the package $version"
  value="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/velmora.1.gz" \
    2>&1 >"$work/man.txt")"
  [ -z "$value" ] && ok "man reads the page without warnings" || fail "man warns: $value"
  grep -q -- '--kespbasedir=DIR' "$work/man.txt" && ok "the page lists the options" ||
    fail "the page does not render its options"

  # The software centres' entry: valid, pedantically, together with the desktop entry it names
  # (validate-tree reads both), and of the package's version.
  value="$(appstreamcli validate-tree --pedantic --no-net --no-color "$root" 2>&1)" &&
    ! grep -Eq '^[[:space:]]*[EWIP]: ' <<<"$value" && ok "appstreamcli validates the metainfo" ||
    fail "appstreamcli: $value"
  value="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
    "$root/usr/share/metainfo/io.github.velmora.velmora.metainfo.xml")"
  [ "$value" = "$version" ] && ok "the metainfo's release is $version" ||
    fail "the metainfo's release is [$value], the package $version"

  local desktop="$root/usr/share/applications/velmora.desktop"
  value="$(desktop-file-validate "$desktop" 2>&1 || true)"
  [ -z "$value" ] && ok "the desktop entry is valid" || fail "desktop entry: $value"
  # A file manager must not offer to run any JSON file's commands on a double click.
  grep -q '^MimeType=' "$desktop" && fail "the desktop entry claims file types" ||
    ok "the desktop entry claims no file type"
  grep -qx 'Icon=velmora' "$desktop" && grep -qx 'Exec=velmora --json=%f' "$desktop" &&
    ok "the desktop entry starts velmora with its icon" || fail "desktop entry Exec or Icon"
}

# lintian, pedantic and with its informational tags, reports nothing but what the package's
# overrides file explains.
check_lintian() {
  local deb="$1" status=0
  [ -f "$deb" ] || { fail "no package at $deb"; return; }
  lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
    --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || status=$?
  cat "$work/lintian"
  if [ "$status" -ne 0 ] || grep -q '^[EWIPX]: ' "$work/lintian"; then
    fail "lintian reports tags (status $status)"
  else
    ok "lintian --pedantic -I reports no tag"
  fi
}

check_staged() {
  local build="$1" source="$2" status=0
  DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; return; }
  local program="$work/stage/usr/bin/velmora"
  local examples="$work/stage/usr/share/doc/velmora/examples"
  [ -x "$program" ] && ok "installed $program" || { fail "no program in the stage"; return; }
  mkdir -p "$work/home"
  (cd "$work/home" && HOME="$work/home" QT_QPA_PLATFORM=offscreen timeout 120 \
    "$program" --json="$examples/plain_run.json" >"$work/out" 2>&1) || status=$?
  [ "$status" -eq 0 ] && ok "the staged program ran an installed example" ||
    { fail "the staged program ended with status $status"; cat "$work/out"; }
  status=0
  (cd "$work/home" && HOME="$work/home" QT_QPA_PLATFORM=offscreen timeout 120 \
    "$program" -j "$examples/second_task_fails.json" >"$work/out" 2>&1) || status=$?
  [ "$status" -eq 1 ] && ok "a failing example gives status 1" ||
    { fail "the failing example ended with status $status"; cat "$work/out"; }
}

case "${1:-}" in
  contents) [ "$#" -eq 4 ] && check_contents "$2" "$3" "$4" ;;
  lintian) [ "$#" -eq 2 ] && check_lintian "$2" ;;
  staged) [ "$#" -eq 3 ] && check_staged "$2" "$3" ;;
  *) false ;;
esac || { sed -n '2,5p' "$0"; exit 2; }

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
