#!/usr/bin/env bash
# Builds the program and starts it on the demonstration document.
#   scripts/demo.sh [ARGS...]            the Linux program (release preset)
#   scripts/demo.sh --windows [ARGS...]  velmora.exe (windows preset) under Wine, on the
#                                        current DISPLAY
# Without a desktop (no DISPLAY or WAYLAND_DISPLAY) it runs under a virtual X server.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

windows=0
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi

velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}"
cd "$VELMORA_ROOT"
if [ "$windows" -eq 1 ]; then
  velmora_install_packages "${VELMORA_WINDOWS_PACKAGES[@]}" xvfb xauth
  velmora_build windows velmora
  export WINEPREFIX="${WINEPREFIX:-$VELMORA_ROOT/build/windows/wineprefix}" WINEDEBUG=-all
  run=(wine "$VELMORA_ROOT/build/windows/src/main/velmora.exe")
  if [ -z "${DISPLAY:-}" ]; then
    echo "velmora: no X display found; running under a virtual X server (xvfb-run)"
    exec xvfb-run -a "${run[@]}" demo "$@"
  fi
  exec "${run[@]}" demo "$@"
fi

velmora_build release velmora
program="$VELMORA_ROOT/build/release/src/main/velmora"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" demo "$@"
fi
echo "velmora: no desktop found; running under a virtual X server (xvfb-run)"
exec xvfb-run -a "$program" demo "$@"
