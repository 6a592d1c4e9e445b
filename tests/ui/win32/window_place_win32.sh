#!/usr/bin/env bash
# Runs PROBE (window_place_win32_tests.exe) under Wine on a 1280x720 screen of its own at 96,
# 144 and 192 dpi: a prefix of its own, whose LogPixels is set before each run.
# Usage: window_place_win32.sh PROBE
set -euo pipefail
probe="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"
prefix="$(mktemp -d)"
# The trap stops this prefix's server only, never the one the other tests share.
export WINEPREFIX="$prefix"
cleanup() {
  velmora_stop_wine
  velmora_stop_xvfb
  rm -rf "$prefix"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
velmora_start_xvfb 1280x720x24
velmora_wine_prefix "$prefix"
failures=0
for dpi in 96 144 192; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  echo "--- $dpi dpi"
  VELMORA_EXPECTED_DPI="$dpi" wine "$probe" || failures=$((failures + 1))
done
exit $((failures > 0))
