#!/usr/bin/env bash
# Runs COMMAND on an X server of its own (Xvfb, its screen SCREEN) under openbox, once openbox
# has taken the screen, with VELMORA_TEST_WINDOW_MANAGER set; its status is the command's.
# Exits 77 (skipped), naming it, when a tool it needs is missing.
# Usage: with_window_manager.sh SCREEN COMMAND...
set -euo pipefail

screen="$1"
shift
for tool in Xvfb:xvfb openbox:openbox xprop:x11-utils; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "skipped: ${tool%%:*} is missing (Debian's ${tool#*:})"
    exit 77
  fi
done
# shellcheck source=SCRIPTDIR/../../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

log="$(mktemp)"
manager=
# shellcheck disable=SC2317  # the trap runs it
finish() {
  if [ -n "$manager" ]; then
    kill "$manager" 2>/dev/null || true
    wait "$manager" 2>/dev/null || true
  fi
  velmora_stop_xvfb
  rm -f "$log"
}
trap finish EXIT

velmora_start_xvfb "$screen"
taken() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# The manager has taken the screen once the root names its check window. Started again if it
# ends before that: with many servers starting and ending side by side, a client's first
# connection has now and then failed on a server that answers a moment later.
for _ in $(seq 100); do
  if [ -z "$manager" ] || ! kill -0 "$manager" 2>/dev/null; then
    openbox --sm-disable >"$log" 2>&1 &
    manager=$!
  fi
  taken && break
  sleep 0.1
done
if ! taken; then
  echo "velmora: openbox did not take the screen" >&2
  cat "$log" >&2
  exit 1
fi
status=0
VELMORA_TEST_WINDOW_MANAGER=openbox "$@" || status=$?
exit "$status"
