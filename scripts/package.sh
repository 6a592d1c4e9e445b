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

# Debian's hardening flags, as debhelper hands them to a package's build: fortify, the stack
# protector, relro and BIND_NOW (PIE is the compiler's default). Taken in the source folder, so
# that the file prefix map makes the build folder's paths relative.
build_flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cppflags="$(build_flags CPPFLAGS)"
ldflags="$(build_flags LDFLAGS)"
# Configured every time: a release tree made by demo.sh lacks the package tests and the flags.
cmake --preset release -DVELMORA_PACKAGE_TESTS=ON \
  -DCMAKE_C_FLAGS="$cppflags $(build_flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$cppflags $(build_flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build/release --target package
ls build/release/velmora_*.deb
if [ "$run_tests" -eq 1 ]; then
  ctest --test-dir build/release -L package --output-on-failure -j "${VELMORA_TEST_JOBS:-6}"
fi
