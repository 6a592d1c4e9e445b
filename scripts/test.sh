#!/usr/bin/env bash
# Builds and runs every test: the debug build, the whole suite again under ASan+UBSan, the
# thread tests under TSan, and a short bounded run of every fuzzer from its seed corpus.
# Safe to run twice; builds are incremental.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_CHECK_PACKAGES[@]}"
cd "$VELMORA_ROOT"

FUZZ_SECONDS="${VELMORA_FUZZ_SECONDS:-10}"
SUPP="$VELMORA_ROOT/tests/sanitizers"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
[ -f "$SUPP/lsan.supp" ] && export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
[ -f "$SUPP/tsan.supp" ] && export TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$SUPP/tsan.supp"

step() { echo; echo "=== velmora: $* ==="; }

# Runs ctest and keeps its totals for the closing line.
passed=0
failed=0
run_ctest() {
  local log
  log="$(mktemp)"
  local status=0
  ctest "$@" 2>&1 | tee "$log" || status=$?
  local line
  line="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)"
  rm -f "$log"
  if [ -n "$line" ]; then
    local total bad
    total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
    bad="$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
    passed=$((passed + total - bad))
    failed=$((failed + bad))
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
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for fuzzer in "$VELMORA_ROOT"/build/fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  mkdir -p "$work/$name"
  echo "--- $name"
  # New inputs go to the scratch folder; the committed seed corpus stays as it is.
  "$fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$name/" "$work/$name" "$VELMORA_ROOT/fuzz/corpus/$name" \
    2>"$work/$name.log" || { tail -50 "$work/$name.log"; exit 1; }
  tail -1 "$work/$name.log"
done

# Package stage: the Debian package from the release build, then its tests (label package).
step "Debian package from the release build and its tests"
bash "$VELMORA_ROOT/scripts/package.sh"
run_ctest --test-dir "$VELMORA_ROOT/build/release" -L package --output-on-failure

step "summary (debug, asan and tsan runs together; every fuzzer ran clean)"
echo "tests: $passed passed, $failed failed"
