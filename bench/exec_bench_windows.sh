#!/usr/bin/env bash
# Builds the Windows benchmark of RunCommand (bench/exec_bench_win32.cpp) with the windows
# preset and runs it under Wine, in the build's prefix with one wine server for the run.
#   bench/exec_bench_windows.sh [CALLS [CAPTURE_RUNS]]     (defaults 1000 and 3)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_WINDOWS_PACKAGES[@]}"
velmora_windows_bench exec_bench_win32
build="$VELMORA_ROOT/build/windows"
wine "$build/bench/exec_bench_win32.exe" "$@"
