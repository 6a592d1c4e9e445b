#!/usr/bin/env bash
# Runs shellcheck (warnings and errors) on every shell script of the repository: the files
# named *.sh, the files whose first line starts a POSIX shell or bash, and those that name their
# shell in a "# shellcheck shell=" line (the sourced ones), outside the build folders. Sourced files are followed from the folder of the script that sources them.
# Usage: shellcheck_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"

if ! command -v shellcheck >/dev/null 2>&1; then
  echo "skipped: no shellcheck (the Debian package shellcheck; scripts/test.sh installs it)"
  exit 77
fi

cd "$source_dir"
scripts=()
while IFS= read -r -d '' file; do
  if [[ "$file" == *.sh ]] ||
    head -n1 "$file" | grep -Eq '^#!(/usr)?/bin/(env )?(ba)?sh([[:space:]]|$)' ||
    head -n10 "$file" | grep -Eq '^# shellcheck shell=(ba)?sh$'; then
    scripts+=("${file#./}")
  fi
done < <(find . \( -path ./build -o -path ./.git \) -prune -o -type f -print0 |
  sort -z)

# The scripts that CI runs first must be among them, or the search above has gone wrong.
for needed in .ci/run scripts/lib.sh scripts/test.sh bench/bench_lib.sh \
  packaging/completions/velmora.bash; do
  printf '%s\n' "${scripts[@]}" | grep -qx "$needed" ||
    { echo "FAIL: $needed was not found among the shell scripts"; exit 1; }
done

echo "checking ${#scripts[@]} scripts"
shellcheck --external-sources --source-path=SCRIPTDIR --severity=warning "${scripts[@]}"
echo "ok: shellcheck reports nothing in ${#scripts[@]} scripts"
