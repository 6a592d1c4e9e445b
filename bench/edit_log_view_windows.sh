#!/usr/bin/env bash
# Builds the Windows log-view benchmark (bench/edit_log_view_bench_win32.cpp) with the windows
# preset and runs it under Wine on a virtual X server.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_WINDOWS_PACKAGES[@]}" xvfb xauth
velmora_windows_bench edit_log_view_bench_win32
build="$VELMORA_ROOT/build/windows"
unset DISPLAY
velmora_start_xvfb
trap 'velmora_stop_wine; velmora_stop_xvfb' EXIT
wine "$build/bench/edit_log_view_bench_win32.exe"
