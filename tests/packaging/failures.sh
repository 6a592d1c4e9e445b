# Shared by the package tests: fail MESSAGE names a failed check and counts it, and the test goes
# on, so that one run names every fault; the test ends with status 1 when $failures is not 0.
# shellcheck shell=bash
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
