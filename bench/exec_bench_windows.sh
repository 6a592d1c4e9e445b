#!/usr/bin/env bash
# Builds the Windows benchmark of RunCommand (bench/exec_bench_win32.cpp) with the windows
# preset and runs it under Wine, in the build's prefix with one wine server for the run.
#   bench/exec_bench_windows.sh [CALLS [CAPTURE_RUNS]]     (defaults 1000 and 3)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_WINDOWS_PACKAGES[@]}"
velmora_windows_bench exec_bench_win32
build="$VELMORA_ROOT/build/windows"
# One persistent server for the run; one already serving the prefix (ctest's) is left alone.
if wineserver -p 2>/dev/null; then
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
fi
wine wineboot --init >/dev/null 2>&1
wine "$build/bench/exec_bench_win32.exe" "$@"
