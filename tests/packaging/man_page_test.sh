#!/bin/bash
# The man pages as the man tools read them: mandoc -Tlint finds nothing at all in the built
# page, whose footer names the version; help2man makes a page from the built program's
# --help and --version whose synopsis holds every usage line, whose options are the usage
# text's and in which mandoc finds no error.
# Usage: man_page_test.sh PAGE PROGRAM VERSION
set -euo pipefail

page=$1
program=$2
version=$3

for tool in mandoc help2man man; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is missing (scripts/test.sh installs it)"
    exit 77
  fi
done

if [ ! -f "$page" ]; then
  echo "SKIP: no built man page $page (it needs scdoc; scripts/test.sh installs it)"
  exit 77
fi

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

if ! lint=$(mandoc -Tlint "$page" 2>&1) || [ -n "$lint" ]; then
  fail "mandoc -Tlint on $page:"
  echo "$lint"
fi
if ! grep -q "^\.TH \"VELMORA\" \"1\" \"[^\"]*\" \"velmora $version\"" "$page"; then
  fail "the footer of $page does not name velmora $version: $(grep '^\.TH' "$page")"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
help2man --no-info --name="run the commands of a JSON task document" "$program" \
  > "$scratch/velmora.1"
if ! lint=$(mandoc -Tlint -W error "$scratch/velmora.1" 2>&1); then
  fail "mandoc finds errors in help2man's page:"
  echo "$lint"
fi
rendered=$(MANWIDTH=100 man -l "$scratch/velmora.1" 2> /dev/null)
synopsis=$(sed -n '/^SYNOPSIS/,/^[A-Z]/p' <<< "$rendered")
usage=$("$program" --help | sed -n '1,/^$/p' | sed -e 's/^Usage: //' -e 's/^  or:  //' -e '/^$/d')
while IFS= read -r line; do
  if ! grep -qF -- "       $line" <<< "$synopsis"; then
    fail "help2man's synopsis lacks \"$line\":"
    echo "$synopsis"
  fi
done <<< "$usage"
for option in --json=FILE --console --check --help --version; do
  if ! sed -n '/^OPTIONS/,/^[A-Z]/p' <<< "$rendered" | grep -qF -- "$option"; then
    fail "help2man's OPTIONS lack $option"
  fi
done
if ! grep -q "^velmora $version " <<< "$(tail -n 1 <<< "$rendered")"; then
  fail "help2man's footer does not name velmora $version"
fi
if ! sed -n '/^COPYRIGHT/,$p' <<< "$rendered" | grep -q "Copyright"; then
  fail "help2man's page has no copyright"
fi
exit "$failed"
