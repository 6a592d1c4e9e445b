#!/usr/bin/env bash
# The menu's start without a file ("velmora --json=", as the desktop entry's "--json=%f"
# becomes): the window run asks for the task document with the file chooser. On an X server
# of the test's own, xdotool finds the chooser by its caption, gives it the focus (there is no
# window manager) and types into it: a document's path and Return runs that document; Escape
# ends the program with status 2 and the no-document line; SIGTERM while it asks ends the
# program as a SIGTERM does (143). Every wait has a deadline.
# Exits 77 (skipped), naming why, when Xvfb or xdotool is missing.
# Usage: document_chooser_test.sh PROGRAM SOURCE_DIR
set -euo pipefail

program="$1"
# shellcheck source=SCRIPTDIR/end_to_end_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_checks.sh"
source "$2/scripts/lib.sh"

for tool in Xvfb:xvfb xdotool:xdotool; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "skipped: ${tool%%:*} is missing (Debian's ${tool#*:})"
    exit 77
  fi
done

work="$(mktemp -d)"
trap 'velmora_stop_xvfb; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
velmora_start_xvfb
printf '{"title":"Chosen","description":"the chosen document","canclose":true,
  "tasks":[{"description":"write","command":"touch %s/written"}]}' "$work" >"$work/tasks.json"

# answer_chooser open PATH | cancel | signal: starts the program without a document, waits for
# the chooser and types PATH and Return into it, or Escape, or sends the program SIGTERM;
# prints the program's status, its error output in $work/err. A program that outlives the
# answer by 30 s is killed (137).
answer_chooser() {
  local status=0 keys=()
  case "$1" in
    open) keys=(type --delay 30 "$2") ;;
    cancel) keys=(key Escape) ;;
  esac
  QT_QPA_PLATFORM=xcb "$program" --json= 2>"$work/err" &
  local pid=$!
  # The keys in the xdotool that gives the focus (a later one's went astray); "type" takes all
  # the words after it, so Return goes in one of its own. What the keys did is judged by the
  # program's end: xdotool may fail after them, when the chooser they closed has gone.
  local chooser
  if chooser="$(timeout 30 xdotool search --sync --onlyvisible --name '^Choose a task document$' \
    2>/dev/null | head -n1)" && [ -n "$chooser" ]; then
    timeout 30 xdotool windowfocus --sync "$chooser" "${keys[@]}" >/dev/null 2>&1 || true
    case "$1" in
      open) xdotool key Return ;;
      signal) kill -TERM "$pid" ;;
    esac
  else
    echo "the chooser did not show" >>"$work/err"
  fi
  local _
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" || status=$?
  echo "$status"
}

check "the chosen document runs" 0 "$(answer_chooser open "$work/tasks.json")"
check "its task ran" yes "$([ -e "$work/written" ] && echo yes || echo no)"
check "nothing on standard error" "" "$(cat "$work/err")"

check "a cancel ends with status 2" 2 "$(answer_chooser cancel)"
check "a cancel says that there is no document" \
  "velmora: no task document; start with 'velmora demo' or 'velmora --json=FILE'" \
  "$(cat "$work/err")"

check "SIGTERM while the chooser asks ends the program" 143 "$(answer_chooser signal)"

[ "$failures" -eq 0 ] || exit 1
