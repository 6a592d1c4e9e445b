#!/usr/bin/env bash
# Starts the built program under headless Wayland compositors of the test's own. Under sway (a
# tiling one, with Xwayland) it reads sway's tree: the window floats at its designed size, on
# XWayland (the default when both displays are offered) and on Wayland, and the diagnostic log
# says in its stacking line what it found; sway draws the title bar. Under weston, which draws
# none, the window draws its own. The compositors refuse root or would run the program as root,
# so run as root (as CI runs), they and the program run as the unprivileged account nobody, from
# copies of the program and its module in a folder of the test's own. Every wait has a deadline.
# Exits 77 (skipped), naming why, when a tool, Qt's Wayland plug-in or that account is missing.
# Usage: wayland_compositors_test.sh PROGRAM
set -euo pipefail

program="$1"
# shellcheck source=SCRIPTDIR/end_to_end_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_checks.sh"

skip() {
  echo "skipped: $*"
  exit 77
}
for tool in sway:sway swaymsg:sway Xwayland:xwayland weston:weston jq:jq setpriv:util-linux; do
  command -v "${tool%%:*}" >/dev/null 2>&1 ||
    skip "${tool%%:*} is missing (Debian's ${tool#*:})"
done
[ -n "$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' -print -quit)" ] ||
  skip "Qt's Wayland plug-in is missing (Debian's qt6-wayland)"
as_user=()
if [ "$(id -u)" = 0 ]; then
  id nobody >/dev/null 2>&1 || skip "sway refuses root, and there is no account nobody"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi

work="$(mktemp -d)"
compositors=()
# shellcheck disable=SC2317  # the trap runs it
finish() {
  local compositor
  for compositor in "${compositors[@]}"; do
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT
chmod 755 "$work"
mkdir -p "$work/app/main" "$work/app/lib/velmora/modules" "$work/runtime" "$work/out"
cp "$program" "$work/app/main/velmora"
cp "$(dirname "$program")/../lib/velmora/modules/velmora-qt-window.so" \
  "$work/app/lib/velmora/modules/"
chmod -R a+rX "$work/app"
chmod 700 "$work/runtime"
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work/runtime" "$work/out"
fi
printf '{"title":"Tiling trial","description":"Setting up","canclose":true,"tasks":[%s]}' \
  '{"description":"one","command":"sleep 30"}' >"$work/tasks.json"
printf 'xwayland enable\noutput HEADLESS-1 resolution 1280x800 scale 1\n' >"$work/config"
chmod a+r "$work/tasks.json" "$work/config"

# A clean environment: nothing of the caller's display or Qt platform reaches the windows.
session=(env -i PATH="$PATH" HOME="$work/runtime" XDG_RUNTIME_DIR="$work/runtime"
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman)
for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  if [ -n "${!variable:-}" ]; then
    session+=("$variable=${!variable}")
  fi
done
"${as_user[@]}" "${session[@]}" timeout -k 5 240 sway -c "$work/config" >"$work/sway.log" 2>&1 &
compositors+=($!)

ipc() {
  local socket
  socket="$(find "$work/runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit)"
  [ -n "$socket" ] && "${as_user[@]}" env SWAYSOCK="$socket" timeout -k 2 10 swaymsg "$@"
}
for _ in $(seq 100); do
  ipc -t get_version >/dev/null 2>&1 && break
  sleep 0.1
done
if ! ipc -t get_version >/dev/null 2>&1; then
  echo "FAIL: sway did not start"
  cat "$work/sway.log"
  exit 1
fi

# The window of the trial on SHELL (xwayland, xdg_shell) in sway's tree, as one JSON line.
view() {
  ipc -t get_tree | jq -c --arg shell "$1" \
    '.. | objects | select(.pid? != null and .name == "Tiling trial" and .shell == $shell)'
}
within() {
  local actual="$1" expected="$2"
  [ "$actual" -ge $((expected - 4)) ] && [ "$actual" -le $((expected + 4)) ] && echo yes ||
    echo "no: $actual"
}

# trial NAME SHELL PLATFORM STACKING: runs the program on PLATFORM (empty: its own choice),
# checks its window on SHELL and its stacking line (a pattern), then closes it.
trial() {
  local name="$1" shell="$2" platform="$3" stacking="$4" found='' status=''
  "${as_user[@]}" mkdir -p "$work/out/$name"
  local launch="timeout -k 5 60 $work/app/main/velmora --json=$work/tasks.json --loglevel=debug"
  launch+=" >$work/out/$name/stdout 2>$work/out/$name/stderr"
  [ -n "$platform" ] && launch="QT_QPA_PLATFORM=$platform $launch"
  ipc exec "sh -c '$launch; echo \$? >$work/out/$name/status'" >/dev/null
  for _ in $(seq 200); do
    found="$(view "$shell" || true)"
    [ -n "$found" ] && break
    sleep 0.1
  done
  check "$name: a window on $shell" yes "$([ -n "$found" ] && echo yes || echo no)"
  if [ -n "$found" ]; then
    check "$name: floats" floating_con "$(jq -r .type <<<"$found")"
    check "$name: the designed width" yes "$(within "$(jq .geometry.width <<<"$found")" 541)"
    check "$name: the designed height" yes "$(within "$(jq .geometry.height <<<"$found")" 187)"
    ipc "[pid=$(jq .pid <<<"$found")] kill" >/dev/null || true
  fi
  for _ in $(seq 200); do
    [ -s "$work/out/$name/status" ] && break
    sleep 0.1
  done
  status="$(cat "$work/out/$name/status" 2>/dev/null || echo none)"
  check "$name: closed by the close request" yes "$([ "$status" != none ] && echo yes || echo no)"
  # The diagnostic log's lines are echoed on standard output.
  check "$name: one stacking line" 1 "$(grep -c 'stacking: ' "$work/out/$name/stdout" || true)"
  check "$name: the stacking line" 1 "$(grep -c "$stacking" "$work/out/$name/stdout" || true)"
  check "$name: nothing printed" "" "$(cat "$work/out/$name/stderr")"
}

trial xwayland xwayland "" \
  'stacking: the window manager .* cannot keep windows on top (_NET_SUPPORTED lacks _NET_WM_STATE_ABOVE)'
trial wayland xdg_shell wayland 'stacking: on Wayland the compositor decides'
check "sway draws the title bar" 0 "$(grep -c 'draws no title bars' "$work/out/wayland/stdout" || true)"

# weston offers no server-side decorations: the window, on Wayland alone, draws its own title bar
# (and Qt none), runs its task and closes by itself.
"${as_user[@]}" "${session[@]}" timeout -k 5 240 weston --backend=headless-backend.so \
  --socket=velmora-weston --width=1280 --height=800 >"$work/weston.log" 2>&1 &
compositors+=($!)
for _ in $(seq 100); do
  [ -S "$work/runtime/velmora-weston" ] && break
  sleep 0.1
done
printf '{"title":"Title bar trial","description":"d","canclose":true,"tasks":[%s]}' \
  '{"description":"one","command":"true"}' >"$work/quick.json"
chmod a+r "$work/quick.json"
status=0
"${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY=velmora-weston timeout -k 5 30 \
  "$work/app/main/velmora" --json="$work/quick.json" --loglevel=debug >"$work/out/weston.stdout" \
  2>"$work/out/weston.stderr" || status=$?
check "weston: status" 0 "$status"
check "weston: nothing printed" "" "$(cat "$work/out/weston.stderr")"
check "weston: the window's own title bar" 1 \
  "$(grep -c 'the compositor draws no title bars: the window draws its own' "$work/out/weston.stdout" || true)"

exit $((failures > 0))
