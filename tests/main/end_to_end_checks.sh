# The checks of the end-to-end scripts: each prints one line, and a failed one counts in
# `failures`, which the script ends on.
# shellcheck shell=bash

failures=0

check() {
  local what="$1" expected="$2" actual="$3"
  if [ "$expected" != "$actual" ]; then
    echo "FAIL: $what: expected [$expected], got [$actual]"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}
