#!/usr/bin/env bash
# Makes the Debian package from the release build: build/release/velmora_VERSION_ARCH.deb.
# With --test it also runs the package's tests (ctest label "package"). Installs the Debian
# packages it is missing first; safe to run twice (the build is incremental).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

run_tests=0
case "${1:-}" in
  "") ;;
  --test) run_tests=1 ;;
  *) echo "usage: scripts/package.sh [--test]" >&2; exit 2 ;;
esac

velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_PACKAGE_PACKAGES[@]}"
cd "$VELMORA_ROOT"

# Configured every time: a release tree made by demo.sh lacks the package tests.
cmake --preset release -DVELMORA_PACKAGE_TESTS=ON >/dev/null
cmake --build build/release --target package
ls build/release/velmora_*.deb
if [ "$run_tests" -eq 1 ]; then
  ctest --test-dir build/release -L package --output-on-failure -j "${VELMORA_TEST_JOBS:-6}"
fi
