#!/usr/bin/env bash
# Builds and runs every test: the debug build, the whole suite again under ASan+UBSan, the
# thread tests under TSan, a short bounded run of every fuzzer from its seed corpus, and the
# Windows cross-build's tests under Wine.
# Safe to run twice; builds are incremental.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_CHECK_PACKAGES[@]}" \
  "${VELMORA_WINDOWS_PACKAGES[@]}" "${VELMORA_PACKAGE_PACKAGES[@]}"
cd "$VELMORA_ROOT"

FUZZ_SECONDS="${VELMORA_FUZZ_SECONDS:-10}"
SUPP="$VELMORA_ROOT/tests/sanitizers"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
[ -f "$SUPP/tsan.supp" ] && export TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$SUPP/tsan.supp"
[ -f "$SUPP/lsan.supp" ] && export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp"

step() { echo; echo "=== velmora: $* ==="; }

# Runs ctest and keeps its totals for the closing line.
passed=0
failed=0
skipped=0
run_ctest() {
  local log
  log="$(mktemp)"
  local status=0
  ctest "$@" 2>&1 | tee "$log" || status=$?
  local counts
  counts="$(velmora_ctest_counts "$log")"
  rm -f "$log"
  if [ -n "$counts" ]; then
    local good bad skip
    read -r good bad skip <<<"$counts"
    passed=$((passed + good))
    failed=$((failed + bad))
    skipped=$((skipped + skip))
  fi
  return "$status"
}

step "debug build and tests"
velmora_build dev
run_ctest --preset dev

step "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
velmora_build asan
run_ctest --preset asan

step "ThreadSanitizer build and the tests labelled tsan"
velmora_build tsan
run_ctest --preset tsan -L tsan

step "fuzzers, ${FUZZ_SECONDS} s each"
velmora_build fuzz
"$VELMORA_ROOT/scripts/run_fuzzers.sh" "$VELMORA_ROOT/build/fuzz/fuzz" "$VELMORA_ROOT/fuzz/corpus" \
  "$VELMORA_ROOT/build/fuzz/crashes" "$FUZZ_SECONDS"

step "Windows cross-build, its zip, and its tests under Wine"
velmora_build windows
# The native window's tests need an X server: a virtual one of the stage's own. The prefix is
# the one `ctest --preset windows` uses, made afresh.
unset DISPLAY WAYLAND_DISPLAY
velmora_start_xvfb
windows_status=0
velmora_wine_prefix "$VELMORA_ROOT/build/windows/wineprefix" || windows_status=$?
if [ "$windows_status" -eq 0 ]; then
  # Wine has now and then failed to start a test program at all on a loaded machine (a failure
  # after 0.01 s with no output, fine on the next start): a failed test gets one more start.
  run_ctest --preset windows --repeat until-pass:2 || windows_status=$?
else
  echo "velmora: wine could not set up the prefix $WINEPREFIX" >&2
fi
velmora_stop_wine
velmora_stop_xvfb
[ "$windows_status" -eq 0 ] || exit "$windows_status"

# Package stage: the Debian package from the release build, then its tests (label package).
step "Debian package from the release build and its tests"
bash "$VELMORA_ROOT/scripts/package.sh"
run_ctest --test-dir "$VELMORA_ROOT/build/release" -L package --output-on-failure

step "summary (debug, asan, tsan, Windows and package runs together; every fuzzer ran clean)"
echo "tests: $passed passed, $failed failed, $skipped skipped"
