#!/usr/bin/env bash
# Starts velmora.exe under Wine and a virtual X server on small task documents whose cmd.exe
# commands append lines to one file, and checks the lines, their order, the exit status and
# the standard-error line of a bad document.
# Usage: end_to_end_win32_test.sh PROGRAM (WINEPREFIX as the windows test preset sets it)
set -euo pipefail

program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_checks.sh"
# The scratch folder as Wine's programs see it (drive Z: is the root), with the backslashes
# doubled for JSON. Not by winepath: a Wine process started without the X server would leave
# the Wine server's desktop without a display for the runs that follow.
dosWork="Z:${work//\//\\}"
winwork="${dosWork//\\/\\\\}"

run() {
  # On the X server the tests run under (the Wine server's desktop keeps the display it started
  # with), or on one of its own; the window closes by itself.
  if [ -n "${DISPLAY:-}" ]; then
    timeout 120 wine "$program" "$@" >"$work/stdout" 2>"$work/stderr"
  else
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" wine "$program" "$@" \
      >"$work/stdout" 2>"$work/stderr"
  fi
}

task() {
  # One task entry whose command appends $2 to the output file, then exits with $3.
  printf '{"description":"%s","command":"cmd.exe /C \\"echo %s>>%s\\\\out& exit %s\\""}' \
    "$1" "$2" "$winwork" "$3"
}

document() {
  printf '{"title":"End to end","description":"three tasks","canclose":false,"tasks":[%s]}' "$1"
}

lines() {
  tr -d '\r' <"$work/out" | tr '\n' ' ' | sed 's/ $//'
}

document "$(task a one 0),$(task b two 0),$(task c three 0)" >"$work/ok.json"
status=0
run --json="$dosWork\\ok.json" || status=$?
check "all succeed: status" 0 "$status"
check "all succeed: lines" "one two three" "$(lines)"

rm -f "$work/out"
document "$(task a one 0),$(task b two 3),$(task c three 0)" >"$work/fail.json"
status=0
run --json="$dosWork\\fail.json" || status=$?
check "one fails: status" 1 "$status"
check "one fails: lines" "one two three" "$(lines)"

rm -f "$work/out"
printf '{"title":' >"$work/bad.json"
status=0
run --json="$dosWork\\bad.json" || status=$?
check "bad document: status" 2 "$status"
check "bad document: one line naming it" 1 "$(grep -c '^velmora: .*bad.json' "$work/stderr" || true)"
[ ! -e "$work/out" ] || { echo "FAIL: a task ran without a document"; failures=$((failures + 1)); }

exit $((failures > 0))
