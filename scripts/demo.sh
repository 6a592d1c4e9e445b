#!/usr/bin/env bash
# Builds the program and starts it on the demonstration document.
# Without a desktop (no DISPLAY or WAYLAND_DISPLAY) it runs under a virtual X server.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}"
cd "$VELMORA_ROOT"
velmora_build release velmora

program="$VELMORA_ROOT/build/release/src/app/velmora"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" demo "$@"
fi
echo "velmora: no desktop found; running under a virtual X server (xvfb-run)"
exec xvfb-run -a "$program" demo "$@"
