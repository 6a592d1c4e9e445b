#!/usr/bin/env bash
# Checks the Windows installer that the msi target makes: the package's own tables first (64-bit,
# per machine, the version, one UpgradeCode for every version and a product code of each, the
# downgrade's message), then, under Wine in a prefix of the test's own made afresh (the other
# Windows tests keep theirs), the administrator's silent install, the files in place, the entry
# in "Programs and Features", the folder on the system PATH, velmora.exe run from the folder and
# through PATH in a new cmd.exe and on a task document, a downgrade refused, an uninstall, an
# upgrade from the older package, and the last uninstall.
# Usage: windows_msi_test.sh MSI FILES OLDER_MSI OLDER_FILES SOURCE_DIR VERSION OLDER_VERSION PREFIX
# (FILES: the folder of the files the package was made from; OLDER_MSI: the same program as
# OLDER_VERSION with a README of its own; DISPLAY as the Windows tests run with)
set -euo pipefail

msi="$1"
files="$2"
older_msi="$3"
older_files="$4"
source_dir="$5"
version="$6"
older_version="$7"
prefix="$8"
source "$source_dir/scripts/lib.sh"
work="$(mktemp -d)"
# The trap stops this prefix's server only, never the one the other tests share.
export WINEPREFIX="$prefix"
trap 'velmora_stop_wine; rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"

for package in "$msi" "$older_msi"; do
  [ -f "$package" ] || {
    echo "FAIL: no $package: build the msi target first"
    exit 1
  }
done
[ "$(basename "$msi")" = "velmora-$version-x64.msi" ] || fail "the package is named $(basename "$msi")"
cmp -s "$files/README.md" "$source_dir/README.md" || fail "the packed README.md differs from the sources"
cmp -s "$older_files/README.md" "$source_dir/README.md" && fail "the older package has the same README"

# property MSI NAME: the value of NAME in the package's Property table.
property() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}
[ "$(property "$msi" ProductVersion)" = "$version" ] ||
  fail "ProductVersion is '$(property "$msi" ProductVersion)'"
[ "$(property "$msi" ALLUSERS)" = 1 ] || fail "the package does not install per machine"
msiinfo suminfo "$msi" | grep -qx 'Template: x64;1033' || fail "the package is not for x64"
[ "$(property "$msi" UpgradeCode)" = "$(property "$older_msi" UpgradeCode)" ] ||
  fail "the older package has another UpgradeCode"
product_code="$(property "$msi" ProductCode)"
[ "$product_code" != "$(property "$older_msi" ProductCode)" ] ||
  fail "the older package has the same product code"
downgrade_message="A newer version of Velmora is already installed. Uninstall it first to install this older one."
msiinfo export "$msi" LaunchCondition | tr -d '\r' |
  grep -qxF "NOT WIX_DOWNGRADE_DETECTED	$downgrade_message" ||
  fail "no launch condition refuses a downgrade with its message"

# rows MSI TABLE: the rows of TABLE, tab-separated, without the three heading lines.
rows() {
  msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
}
# The version in velmora.exe's VS_FIXEDFILEINFO (after its signature FEEF04BD and structure
# version): the one Windows Installer reads to decide whether to replace the file.
exe_version="$(python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.index(struct.pack("<II", 0xFEEF04BD, 0x10000))
ms, ls = struct.unpack_from("<II", data, at + 8)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")' "$files/velmora.exe")"
file_row="$(rows "$msi" File | awk -F '\t' '$1 == "velmora.exe" { print $5 "/" $6 }')"
[ "$file_row" = "$exe_version/1033" ] ||
  fail "velmora.exe's version/language in the File table is '$file_row', its resource's $exe_version"
rows "$msi" MsiFileHash | grep -q '^velmora\.exe	' &&
  fail "the versioned velmora.exe has a hash in MsiFileHash"
# Every file and folder name is a valid short (8.3) name or "SHORT|long" with a valid short one.
short_name='[^\\?|><:/*"+,;=[:space:].]{1,8}(\.[^\\?|><:/*"+,;=[:space:].]{1,3})?'
while IFS=$'\t' read -r table name; do
  [ "$name" = . ] || [ "$name" = SourceDir ] ||
    [[ "$name" =~ ^${short_name}(\|[^|]+)?$ ]] || fail "$table name '$name' has no short form"
done < <(rows "$msi" File | awk -F '\t' '{ print "File\t" $3 }'
  rows "$msi" Directory | awk -F '\t' '{ print "Directory\t" $3 }')
rows "$msi" File | awk -F '\t' '$1 == "copyright.txt" { print $3 }' | grep -qx 'COPYRI~1\.TXT|copyright\.txt' ||
  fail "copyright.txt's name is '$(rows "$msi" File | awk -F '\t' '$1 == "copyright.txt" { print $3 }')'"
attributes="$(rows "$msi" Feature | awk -F '\t' '$1 == "Velmora" { print $8 }')"
[ $((attributes & 16)) -eq 16 ] || fail "the feature may be made absent (attributes '$attributes')"
for name in ARPNOMODIFY ARPNOREPAIR; do
  [ "$(property "$msi" "$name")" = 1 ] || fail "$name is '$(property "$msi" "$name")'"
done
for name in ARPHELPLINK ARPURLINFOABOUT ARPURLUPDATEINFO; do
  [ -z "$(property "$msi" "$name")" ] || fail "$name links to '$(property "$msi" "$name")'"
done

velmora_wine_prefix "$prefix"
folder="$WINEPREFIX/drive_c/Program Files/Velmora"
dos_folder='C:\Program Files\Velmora\'
dos_work="Z:${work//\//\\}"
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Wine hands a Windows exit code to the shell modulo 256: 1603 (ERROR_INSTALL_FAILURE) is 67.
install_failure=$((1603 % 256))
msiexec() {
  local status=0
  timeout 120 wine msiexec "$@" >"$work/msiexec.out" 2>&1 || status=$?
  echo "$status"
}
# registry_value KEY NAME: the data of the value NAME of KEY, or nothing.
registry_value() {
  { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
    sed -n "s/^    $2    REG_[A-Z_]*    //p"
}
# The versions of the products named Velmora in "Programs and Features", one a line.
products() {
  { wine reg query "$uninstall_key" /s 2>/dev/null || true; } | tr -d '\r' | awk '
    function flush() { if (name == "Velmora") print version; name = ""; version = "" }
    /^HKEY_/ { flush(); next }
    sub(/^    DisplayName    REG_SZ    /, "") { name = $0 }
    sub(/^    DisplayVersion    REG_SZ    /, "") { version = $0 }
    END { flush() }'
}
system_path() {
  registry_value "$environment_key" PATH
}
# The system PATH's entries that are not empty and not the install folder: what the package
# must leave as it found it. Wine's RemoveEnvironmentStrings leaves the separator of the entry
# it removes behind, so empty entries are not compared.
other_path_entries() {
  system_path | tr ';' '\n' | grep -vxF "$dos_folder" | grep -v '^$' || true
}
path_entries_of_folder() {
  system_path | tr ';' '\n' | grep -cxF "$dos_folder" || true
}
run_in_wine() {
  timeout 120 wine "$@" 2>&1 | tr -d '\r'
}

# installed VERSION FILES: the package of VERSION made from FILES is the one product installed,
# its files in place, and its folder once on PATH.
# products_become VERSIONS: whether the products listed become VERSIONS within 10 s. Under load
# one look has seen the list differ from the next one's, just after msiexec returned.
products_become() {
  local _
  for _ in $(seq 20); do
    [ "$(products)" = "$1" ] && return 0
    sleep 0.5
  done
  return 1
}
installed() {
  products_become "$1" || fail "installed products: '$(products)' instead of '$1'"
  local listing
  listing="$(ls "$folder" 2>&1 | tr '\n' ' ')" || true
  [ "$listing" = "README.md copyright.txt velmora.exe " ] || fail "the folder holds: $listing"
  cmp -s "$folder/velmora.exe" "$2/velmora.exe" || fail "velmora.exe is not the one of $1"
  cmp -s "$folder/README.md" "$2/README.md" || fail "README.md is not the one of $1"
  cmp -s "$folder/copyright.txt" "$source_dir/packaging/copyright" ||
    fail "copyright.txt differs from packaging/copyright"
  [ "$(path_entries_of_folder)" = 1 ] || fail "the system PATH is '$(system_path)'"
  [ "$(other_path_entries)" = "$path_before" ] ||
    fail "the other PATH entries changed: '$(system_path)'"
}
# uninstalled: no product, no folder, no PATH entry of it, the other entries kept.
uninstalled() {
  products_become "" || fail "still installed: '$(products)'"
  [ ! -e "$folder" ] || fail "the folder is still there: $(ls "$folder" | tr '\n' ' ')"
  [ "$(path_entries_of_folder)" = 0 ] || fail "the system PATH still has the folder: '$(system_path)'"
  [ "$(other_path_entries)" = "$path_before" ] ||
    fail "the other PATH entries changed: '$(system_path)'"
}

path_before="$(other_path_entries)"
[ -n "$path_before" ] || fail "no system PATH before the install"

status="$(msiexec /i "$msi" /qn)"
[ "$status" = 0 ] || fail "the silent install ended with $status: $(cat "$work/msiexec.out")"
installed "$version" "$files"
product_key="$uninstall_key\\$product_code"
for entry in "Publisher=Velmora developers" HelpLink= NoModify=0x1 NoRepair=0x1; do
  [ "$(registry_value "$product_key" "${entry%%=*}")" = "${entry#*=}" ] ||
    fail "${entry%%=*} is '$(registry_value "$product_key" "${entry%%=*}")'"
done
# Wine writes no DisplayIcon: "Programs and Features" takes the icon the product registered.
packed_code="$(python3 -c 'import sys, uuid
print("".join(f"{x & 15:X}{x >> 4:X}" for x in uuid.UUID(sys.argv[1]).bytes_le))' "$product_code")"
icon="$(registry_value "HKLM\\Software\\Classes\\Installer\\Products\\$packed_code" ProductIcon)"
unix_icon="$WINEPREFIX/drive_c/$(printf '%s' "${icon#C:\\}" | tr '\\' /)"
[ -n "$icon" ] && cmp -s "$unix_icon" "$files/velmora.ico" ||
  fail "the registered icon '$icon' is not velmora.ico"

answer="$(run_in_wine "${dos_folder}velmora.exe" --version)" || true
# The version is the first line; the copyright and the licence follow.
[ "${answer%%$'\n'*}" = "velmora $version" ] ||
  fail "velmora.exe --version from the folder printed '$answer'"
# A new cmd.exe takes PATH from the registry, as a new console on Windows does.
answer="$(run_in_wine cmd.exe /c velmora --version)" || true
[ "${answer%%$'\n'*}" = "velmora $version" ] ||
  fail "velmora --version through PATH printed '$answer'"

printf '{"title":"Installed","description":"one task","canclose":false,"tasks":[{"description":"Write a file","command":"cmd.exe /C \\"echo written>%s\\\\out\\""}]}' \
  "${dos_work//\\/\\\\}" >"$work/tasks.json"
status=0
answer="$(run_in_wine "${dos_folder}velmora.exe" --console -j "$dos_work\\tasks.json")" || status=$?
[ "$status" = 0 ] && [ "$answer" = "[1/1] Write a file" ] ||
  fail "the installed program ran the document with $status and printed '$answer'"
[ "$(tr -d '\r ' <"$work/out" 2>/dev/null)" = written ] || fail "the document's task did not run"

status="$(msiexec /i "$older_msi" /qn)"
[ "$status" = "$install_failure" ] || fail "the downgrade to $older_version ended with $status"
installed "$version" "$files"

status="$(msiexec /x "$msi" /qn)"
[ "$status" = 0 ] || fail "the uninstall ended with $status: $(cat "$work/msiexec.out")"
uninstalled

status="$(msiexec /i "$older_msi" /qn)"
[ "$status" = 0 ] || fail "the install of $older_version ended with $status"
installed "$older_version" "$older_files"
status="$(msiexec /i "$msi" /qn)"
[ "$status" = 0 ] || fail "the upgrade to $version ended with $status"
installed "$version" "$files"
# No search through PATH here: Wine's uninstall leaves the separator of the entry it removed,
# and Wine's cmd.exe ends its search at the first empty entry (Windows' goes on).
answer="$(run_in_wine "${dos_folder}velmora.exe" --version)" || true
[ "${answer%%$'\n'*}" = "velmora $version" ] ||
  fail "velmora.exe --version after the upgrade printed '$answer'"

status="$(msiexec /x "$msi" /qn)"
[ "$status" = 0 ] || fail "the uninstall after the upgrade ended with $status"
uninstalled

[ "$failures" -eq 0 ] || exit 1
echo "the installer installs, refuses a downgrade, upgrades and uninstalls"
