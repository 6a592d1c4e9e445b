#!/usr/bin/env bash
# Builds the Windows log-view benchmark (bench/edit_log_view_bench_win32.cpp) with the windows
# preset and runs it under Wine on a virtual X server.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_WINDOWS_PACKAGES[@]}" xvfb xauth
cd "$VELMORA_ROOT"
build="$VELMORA_ROOT/build/windows"
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset windows -S "$VELMORA_ROOT" >/dev/null
fi
cmake -S "$VELMORA_ROOT" -B "$build" -DVELMORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target edit_log_view_bench_win32
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1024x768x24" wine "$build/bench/edit_log_view_bench_win32.exe"
