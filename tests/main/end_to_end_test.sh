#!/usr/bin/env bash
# Starts the built program under a virtual X server on small task documents whose commands
# leave lines in one file, and checks the lines, their order and the exit status.
# Usage: end_to_end_test.sh PROGRAM
set -euo pipefail

program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_checks.sh"

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# with_own_x COMMAND...: runs COMMAND with DISPLAY naming an X server of its own, started
# before it and ended after it; the status is the command's. Not xvfb-run: its own clean-up has
# failed now and then under load (its status 5 in place of the program's). In a subshell, so
# that the server's DISPLAY stays with this command.
with_own_x() (
  velmora_start_xvfb 1024x768x24 || exit 97
  status=0
  "$@" || status=$?
  velmora_stop_xvfb
  exit "$status"
)

run() {
  # Each run gets its own server and talks to it (whatever the tests around chose for Qt);
  # the window closes by itself.
  QT_QPA_PLATFORM=xcb with_own_x timeout 60 "$program" "$@" >"$work/stdout" 2>"$work/stderr"
}

task() {
  # One task entry whose command appends $2 to the output file, then exits with $3.
  printf '{"description":"%s","command":"sh -c \\"echo %s >> %s/out; exit %s\\""}' \
    "$1" "$2" "$work" "$3"
}

document() {
  printf '{"title":"End to end","description":"three tasks","canclose":false,"tasks":[%s]}' "$1"
}

# Every task succeeds: status 0, the lines in task order.
document "$(task a one 0),\"skipped text\",$(task b two 0),$(task c three 0)" >"$work/ok.json"
status=0
run --json="$work/ok.json" || status=$?
check "all succeed: status" 0 "$status"
check "all succeed: lines" "one two three" "$(tr '\n' ' ' <"$work/out" | sed 's/ $//')"
# Without logging the program prints nothing at all, Qt's notes included.
check "all succeed: nothing printed" "" "$(cat "$work/stderr" "$work/stdout")"

# The second task fails: the third still runs, status 1.
rm -f "$work/out"
document "$(task a one 0),$(task b two 3),$(task c three 0)" >"$work/fail.json"
status=0
run -j "$work/fail.json" || status=$?
check "one fails: status" 1 "$status"
check "one fails: lines" "one two three" "$(tr '\n' ' ' <"$work/out" | sed 's/ $//')"

# No document: status 2, the hint, nothing runs.
rm -f "$work/out"
status=0
run || status=$?
check "no document: status" 2 "$status"
check "no document: hint" \
  "velmora: no task document; start with 'velmora demo' or 'velmora --json=FILE'" \
  "$(grep '^velmora:' "$work/stderr" || true)"

# A file that is not there: status 2, one line naming it.
status=0
run --json="$work/absent.json" || status=$?
check "missing file: status" 2 "$status"
check "missing file: named" 1 "$(grep -c "^velmora: .*absent.json" "$work/stderr" || true)"
[ ! -e "$work/out" ] || { echo "FAIL: a task ran without a document"; failures=$((failures + 1)); }

# Logging on: the folder line comes first on standard output, and the failed task's error
# reaches the log file in the base directory's log folder.
mkdir -p "$work/base/log"
rm -f "$work/out"
status=0
run --json="$work/fail.json" --loglevel=debug --kespbasedir="$work/base" || status=$?
check "logging: status" 1 "$status"
check "logging: first line" "Logging to $work/base/log/" "$(head -1 "$work/stdout")"
check "logging: one log file" 1 "$(find "$work/base/log" -type f -name '*.log' | wc -l)"
check "logging: the task's failure is logged once" 1 \
  "$(grep -c 'OS Code 3' "$work"/base/log/*.log || true)"
check "logging: its catch refers to it" 1 \
  "$(grep -c 'caught at worker task: Exception #[0-9]*, logged when raised' "$work"/base/log/*.log || true)"

# Standard output closed early by its reader: the echo's writes fail, the program goes on to
# its normal end instead of dying of a broken pipe.
rm -f "$work/out"
set +o pipefail
QT_QPA_PLATFORM=xcb with_own_x timeout 60 "$program" \
  --json="$work/fail.json" --loglevel=debug --kespbasedir="$work/base" 2>/dev/null |
  head -c 1 >/dev/null
status="${PIPESTATUS[0]}"
set -o pipefail
check "closed output: status" 1 "$status"
check "closed output: lines" "one two three" "$(tr '\n' ' ' <"$work/out" | sed 's/ $//')"

# A file that never ends: refused at 1 GiB, one line, status 2.
status=0
run --json=/dev/zero || status=$?
check "endless file: status" 2 "$status"
check "endless file: line" 'velmora: The task document "/dev/zero" is larger than 1 GiB' \
  "$(cat "$work/stderr")"

console_lines="$(printf '[1/4] a\n[2/4] b\n[3/4] c')"
# fall_back NAME LINE COMMAND...: COMMAND, given ok.json, prints LINE alone on standard error
# and runs the tasks in the console.
fall_back() {
  local name="$1" line="$2" status=0
  shift 2
  "$@" --json="$work/ok.json" >"$work/stdout" 2>"$work/stderr" || status=$?
  check "$name: status" 0 "$status"
  check "$name: line" "$line" "$(cat "$work/stderr")"
  check "$name: console lines" "$console_lines" "$(cat "$work/stdout")"
}

# No display at all: one line, then the run in the console.
fall_back "no display" \
  "velmora: cannot open the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running in the console" \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"

# The window module missing beside the program (a program copied alone): one line with the
# loader's reason, then the run in the console. Only the module links Qt, so that a run without
# a window never loads it.
mkdir -p "$work/alone"
cp "$program" "$work/alone/velmora"
status=0
QT_QPA_PLATFORM=offscreen "$work/alone/velmora" --json="$work/ok.json" >"$work/stdout" \
  2>"$work/stderr" || status=$?
check "no window module: status" 0 "$status"
check "no window module: line" 1 "$(grep -c '^velmora: cannot open the window: .*velmora-qt-window\.so: .*; running in the console$' "$work/stderr" || true)"
check "no window module: console lines" "$console_lines" "$(cat "$work/stdout")"
check "the program links no Qt" 0 "$(readelf -d "$program" | grep -c 'NEEDED.*libQt' || true)"
# Nothing the program calls needs a crypto library: neither linked nor loaded by a start or a
# console run (the product's shared modules that would are not part of the program).
check "the program links no libcrypto" 0 "$(readelf -d "$program" | grep -c 'NEEDED.*libcrypto' || true)"
check "a start loads no libcrypto" 0 \
  "$(LD_DEBUG=files "$program" --version 2>&1 >/dev/null | grep -c 'libcrypto' || true)"
check "a console run loads no libcrypto" 0 \
  "$(LD_DEBUG=files "$program" --console --json="$work/ok.json" 2>&1 >/dev/null | grep -c 'libcrypto' || true)"

# Nowhere to fall back to: standard output closed. One line, status 2.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --json="$work/ok.json" \
  2>"$work/stderr" >&- || status=$?
check "no display, no console: status" 2 "$status"
check "no display, no console: line" \
  "velmora: cannot open the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); no console to fall back on (standard output is closed)" \
  "$(cat "$work/stderr")"

# A display nobody serves: one line naming it, then the run in the console with the status
# of the run.
free_display=500
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
  free_display=$((free_display + 1))
done
rm -f "$work/out"
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$free_display" "$program" -j "$work/fail.json" \
  >"$work/stdout" 2>"$work/stderr" || status=$?
check "unserved display: status" 1 "$status"
check "unserved display: line" \
  "velmora: cannot open the window: could not connect to display :$free_display; running in the console" \
  "$(cat "$work/stderr")"
check "unserved display: console lines" \
  "$(printf '[1/3] a\n[2/3] b\nEXCEPTION : System error, (OS Code 3):\n : \n[3/3] c')" \
  "$(cat "$work/stdout")"
check "unserved display: tasks ran" "one two three" "$(tr '\n' ' ' <"$work/out" | sed 's/ $//')"

# Wayland and X offered together, no platform chosen: the window starts on X (XWayland), and
# the log says so and how to choose Wayland.
rm -rf "$work/base/log" && mkdir -p "$work/base/log"
status=0
with_own_x env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=velmora-no-compositor timeout 60 \
  "$program" --json="$work/ok.json" >"$work/stdout" 2>"$work/stderr" || status=$?
check "Wayland and X: status" 0 "$status"
check "Wayland and X: a window, nothing printed" "" "$(cat "$work/stderr" "$work/stdout")"
with_own_x env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=velmora-no-compositor timeout 60 \
  "$program" --json="$work/ok.json" --loglevel=debug --kespbasedir="$work/base" >/dev/null \
  2>&1 || true
check "Wayland and X: logged" 1 \
  "$(grep -c 'the window starts on XWayland (xcb)' "$work"/base/log/*.log || true)"
check "no window manager: the stacking line" 1 \
  "$(grep -c 'stacking: no window manager runs on the X display' "$work"/base/log/*.log || true)"

# Under a window manager that keeps windows on top (openbox), the stacking line says so and the
# window is the normal one it was designed as. The window's type is read while its task runs.
printf '{"title":"Stacking","description":"d","canclose":true,"tasks":[%s]}' \
  '{"description":"a","command":"sleep 2"}' >"$work/slow.json"
status=0
QT_QPA_PLATFORM=xcb bash "$(dirname "${BASH_SOURCE[0]}")/../ui/qt/with_window_manager.sh" \
  1024x768x24 bash -c '
    timeout 60 "$1" --json="$2/slow.json" --loglevel=debug >"$2/stdout" 2>"$2/stderr" &
    velmora=$!
    for _ in $(seq 100); do
      window="$(xprop -root _NET_CLIENT_LIST | grep -o "0x[0-9a-f]*" | head -n 1)"
      [ -n "$window" ] && xprop -id "$window" _NET_WM_WINDOW_TYPE >"$2/type" && break
      sleep 0.1
    done
    wait "$velmora"' _ "$program" "$work" >"$work/manager" 2>&1 || status=$?
if [ "$status" = 77 ]; then
  echo "skipped: a window manager that keeps windows on top: $(cat "$work/manager")"
else
  check "a stacking window manager: status" 0 "$status"
  check "a stacking window manager: the stacking line" 1 \
    "$(grep -c 'stacking: the window manager "Openbox" keeps windows on top (_NET_SUPPORTED has _NET_WM_STATE_ABOVE): the window stays on top' "$work/stdout" || true)"
  check "a stacking window manager: a normal window" \
    "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL" "$(cat "$work/type" 2>/dev/null)"
fi

# Wayland alone, no platform chosen: Wayland is tried and logged; with no compositor there (or
# no Wayland plug-in installed) the run goes to the console.
rm -rf "$work/base/log" && mkdir -p "$work/base/log"
status=0
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=velmora-no-compositor "$program" \
  --json="$work/ok.json" --loglevel=debug --kespbasedir="$work/base" >"$work/stdout" \
  2>"$work/stderr" || status=$?
check "Wayland alone: status" 0 "$status"
check "Wayland alone: one line" 1 \
  "$(grep -c '^velmora: cannot open the window: .*; running in the console$' "$work/stderr" || true)"
check "Wayland alone: console lines" "$console_lines" "$(grep '^\[' "$work/stdout")"
check "Wayland alone: logged" 1 \
  "$(grep -c 'Wayland without X11: the window starts on Wayland' "$work"/base/log/*.log || true)"

# Wayland alone with the Wayland plug-in not installed: the line names the package that
# provides it. The program and its module copied beside a qt.conf whose plug-in folder holds
# Qt's fallback platform only, whatever this machine has installed.
mkdir -p "$work/bare/main" "$work/bare/lib/velmora/modules" "$work/bare/plugins/platforms"
cp "$program" "$work/bare/main/velmora"
cp "$(dirname "$program")/../lib/velmora/modules/velmora-qt-window.so" \
  "$work/bare/lib/velmora/modules/"
minimal="$(find /usr/lib -path '*/qt6/plugins/platforms/libqminimal.so' -print -quit)"
ln -s "$minimal" "$work/bare/plugins/platforms/"
printf '[Paths]\nPlugins=%s\n' "$work/bare/plugins" >"$work/bare/main/qt.conf"
fall_back "no Wayland plug-in" \
  'velmora: cannot open the window: Could not find the Qt platform plugin "wayland" in "" (install the package qt6-wayland); running in the console' \
  env -u DISPLAY -u QT_QPA_PLATFORM -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_PLUGIN_PATH \
  WAYLAND_DISPLAY=wayland-0 "$work/bare/main/velmora"

# The X server goes away during a task: status 1, one line naming the cause, and the task
# stopped (it traps SIGTERM and leaves a mark).
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
printf '{"title":"t","description":"d","canclose":false,"tasks":[%s]}' \
  "{\"description\":\"a\",\"command\":\"sh -c \\\"trap 'echo term > $work/term; exit 0' TERM; echo \$\$ > $work/pid; sleep 60 & wait\\\"\"}" \
  >"$work/long.json"
rm -f "$work/pid" "$work/term"
QT_QPA_PLATFORM=xcb DISPLAY=":$(cat "$work/display")" timeout 60 "$program" \
  --json="$work/long.json" >"$work/stdout" 2>"$work/stderr" &
velmora=$!
for _ in $(seq 300); do [ -s "$work/pid" ] && break; sleep 0.1; done
kill "$xvfb"
wait "$xvfb" || true
status=0
wait "$velmora" || status=$?
check "lost display: the task was stopped" "term" "$(cat "$work/term" 2>/dev/null || true)"
[ -s "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null || true
check "lost display: status" 1 "$status"
check "lost display: line" 1 "$(grep -c '^velmora: lost the display: The X11 connection broke' \
  "$work/stderr" || true)"
check "lost display: one line only" 1 "$(wc -l <"$work/stderr")"

exit $((failures > 0))
