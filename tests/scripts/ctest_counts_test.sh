#!/usr/bin/env bash
# The closing line's counts of scripts/test.sh from ctest's own output: a skipped test (by the
# output gtest prints or by its status) is neither passed nor failed, a disabled one is no test,
# and what a test prints does not count.
# Usage: ctest_counts_test.sh PATH_TO_LIB_SH
set -euo pipefail

# shellcheck source=/dev/null
source "$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {
  local got
  got="$(velmora_ctest_counts "$root/$1")"
  [ "$got" = "$2" ] || fail "$1: got [$got], expected [$2]"
}

# The output of ctest 3.25 --output-on-failure -j2 on two passes, a failure whose output looks
# like a skip, a test that printed gtest's skip line, one that ended with its SKIP_RETURN_CODE and
# a disabled one.
cat >"$root/mixed" <<'OUTPUT'
Test project /tmp/sample/build
    Start 1: Suite.Passes
    Start 2: Suite.AlsoPasses
1/6 Test #1: Suite.Passes .....................   Passed    0.00 sec
    Start 3: Suite.Fails
2/6 Test #2: Suite.AlsoPasses .................   Passed    0.00 sec
    Start 4: Suite.SkipsItself
3/6 Test #3: Suite.Fails ......................***Failed    0.00 sec
The following tests did not run:
	  9 - Suite.Other (Skipped)

4/6 Test #4: Suite.SkipsItself ................***Skipped   0.00 sec
    Start 5: Suite.SkipsByStatus
5/6 Test #5: Suite.SkipsByStatus ..............***Skipped   0.00 sec
    Start 6: Suite.Disabled
6/6 Test #6: Suite.Disabled ...................***Not Run (Disabled)   0.00 sec

80% tests passed, 1 tests failed out of 5

Total Test time (real) =   0.02 sec

The following tests did not run:
	  4 - Suite.SkipsItself (Skipped)
	  5 - Suite.SkipsByStatus (Skipped)
	  6 - Suite.Disabled (Disabled)

The following tests FAILED:
	  3 - Suite.Fails (Failed)
Errors while running CTest
OUTPUT
expect mixed "2 1 2"

cat >"$root/clean" <<'OUTPUT'
Test project /tmp/sample/build
    Start 1: Suite.Passes
1/1 Test #1: Suite.Passes .....................   Passed    0.00 sec

100% tests passed, 0 tests failed out of 1

Total Test time (real) =   0.01 sec
OUTPUT
expect clean "1 0 0"

# Every test skipped, as a platform without the feature does.
cat >"$root/skipped" <<'OUTPUT'
    Start 12: SignalWatch.ConsoleEventsArriveInOrder
1/1 Test #12: SignalWatch.ConsoleEventsArriveInOrder ...***Skipped   0.40 sec

100% tests passed, 0 tests failed out of 1

The following tests did not run:
	 12 - SignalWatch.ConsoleEventsArriveInOrder (Skipped)
OUTPUT
expect skipped "0 0 1"

# No closing line: nothing to add.
printf 'Test project /tmp/sample/build\nNo tests were found!!!\n' >"$root/none"
expect none ""
echo "PASS"
