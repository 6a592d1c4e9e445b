#!/usr/bin/env bash
# Checks the Windows zip that the package target makes: one folder velmora-VERSION-win64 with
# exactly velmora.exe, README.md and copyright.txt, the documents as in the sources, and a
# velmora.exe that runs from the unpacked folder under Wine and tells its version.
# Usage: windows_zip_test.sh ZIP SOURCE_DIR VERSION (WINEPREFIX and DISPLAY as the Windows tests
# run with)
set -euo pipefail

zip="$1"
source_dir="$2"
version="$3"
folder="velmora-$version-win64"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"

if [ ! -f "$zip" ]; then
  echo "FAIL: no $zip: build the package target first"
  exit 1
fi
[ "$(basename "$zip")" = "$folder.zip" ] || fail "the zip is named $(basename "$zip")"

entries="$(python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }' | sort)"
expected="$(printf '%s\n' "$folder/README.md" "$folder/copyright.txt" "$folder/velmora.exe" | sort)"
[ "$entries" = "$expected" ] || fail "the zip holds:
$entries
instead of:
$expected"

python3 -m zipfile -e "$zip" "$work"
cmp -s "$work/$folder/README.md" "$source_dir/README.md" || fail "README.md differs from the sources"
cmp -s "$work/$folder/copyright.txt" "$source_dir/packaging/copyright" ||
  fail "copyright.txt differs from packaging/copyright"

answer="$(timeout 120 wine "$work/$folder/velmora.exe" --version 2>&1 | tr -d '\r')" ||
  fail "velmora.exe --version from the zip failed: $answer"
# The version is the first line; the copyright and the licence follow.
[ "${answer%%$'\n'*}" = "velmora $version" ] || fail "velmora.exe --version printed '$answer'"

[ "$failures" -eq 0 ] || exit 1
echo "the zip holds velmora.exe, README.md and copyright.txt, and velmora.exe runs"
