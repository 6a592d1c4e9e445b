#!/usr/bin/env bash
# The fuzz loop against stand-in fuzzers: one that passes, one that writes a crash input and
# fails as libFuzzer does. The crash input must outlive the run and its path be printed.
# Usage: run_fuzzers_test.sh PATH_TO_RUN_FUZZERS_SH
set -euo pipefail

script="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$root/bin" "$root/corpus/fuzz_good" "$root/corpus/fuzz_bad" "$root/crashes/fuzz_bad"
cat >"$root/bin/fuzz_good" <<'FUZZER'
#!/usr/bin/env bash
echo "Done 42 runs in 1 second(s)" >&2
FUZZER
cat >"$root/bin/fuzz_bad" <<'FUZZER'
#!/usr/bin/env bash
for argument in "$@"; do
  case "$argument" in -artifact_prefix=*) prefix="${argument#-artifact_prefix=}" ;; esac
done
printf 'boom' >"${prefix}crash-5eed"
echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow" >&2
echo "artifact_prefix='$prefix'; Test unit written to ${prefix}crash-5eed" >&2
exit 1
FUZZER
chmod +x "$root/bin/fuzz_good" "$root/bin/fuzz_bad"
# An input kept from an earlier run is neither lost nor reported as this run's.
printf 'old' >"$root/crashes/fuzz_bad/crash-0ld"

status=0
output="$("$script" "$root/bin" "$root/corpus" "$root/crashes" 1 2>&1)" || status=$?
echo "$output"
[ "$status" -ne 0 ] || fail "a failing fuzzer must fail the loop"
[ "$(cat "$root/crashes/fuzz_bad/crash-5eed" 2>/dev/null)" = "boom" ] ||
  fail "the crash input is gone"
[ "$(cat "$root/crashes/fuzz_bad/crash-0ld")" = "old" ] || fail "an earlier crash input is gone"
grep -qF "crash input: $root/crashes/fuzz_bad/crash-5eed" <<<"$output" ||
  fail "the crash input's path is not printed"
if grep -qF "crash-0ld" <<<"$output"; then fail "an earlier crash input is reported"; fi

rm "$root/bin/fuzz_bad"
status=0
output="$("$script" "$root/bin" "$root/corpus" "$root/crashes" 1 2>&1)" || status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "a clean run must pass"
grep -qF "Done 42 runs" <<<"$output" || fail "the clean fuzzer's last line is not shown"
[ ! -e "$root/crashes/fuzz_good" ] || [ -z "$(ls -A "$root/crashes/fuzz_good")" ] ||
  fail "a clean fuzzer left crash inputs"
echo "PASS"
