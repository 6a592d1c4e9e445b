#!/usr/bin/env bash
# The whole program in console mode on a document of TASKS tasks whose command is `true`,
# beside shell loops that run as many commands and capture each one's output, in the same
# run and the same environment (PATH included), runs interleaved; the median wall time of
# each and the program's ratio to each baseline.
#
# Two baselines: `out=$(true)` as written, where the shell's builtin `true` starts no program
# (only the subshell is forked), and `out=$(exec true)`, which starts the program `true`
# found through PATH as velmora does, so that it does the same work.
# Usage: bench/console_program.sh [PROGRAM] [TASKS] [RUNS]
#        (default build/release/src/main/velmora, 1000 tasks, 7 runs)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_lib.sh"
program="${1:-$root/build/release/src/main/velmora}"
tasks="${2:-1000}"
runs="${3:-7}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bench_document "$tasks" true >"$work/tasks.json"

# Seconds taken by the command, with its output thrown away.
seconds() {
  local start end
  start="$(date +%s%N)"
  "$@" >/dev/null
  end="$(date +%s%N)"
  echo "$(((end - start) / 1000))" | awk '{ printf "%.3f\n", $1 / 1e6 }'
}

loop_builtin="i=0; while [ \$i -lt $tasks ]; do out=\$(true); i=\$((i + 1)); done"
loop_program="i=0; while [ \$i -lt $tasks ]; do out=\$(exec true); i=\$((i + 1)); done"

for ((run = 1; run <= runs; run++)); do
  seconds "$program" --console --json="$work/tasks.json" >>"$work/velmora"
  seconds sh -c "$loop_builtin" >>"$work/builtin"
  seconds sh -c "$loop_program" >>"$work/program"
done

velmora="$(bench_median <"$work/velmora")"
builtin="$(bench_median <"$work/builtin")"
started="$(bench_median <"$work/program")"
awk -v n="$tasks" -v r="$runs" -v v="$velmora" -v b="$builtin" -v p="$started" 'BEGIN {
  printf "%d tasks of true, median of %d runs (wall time)\n", n, r
  printf "  velmora --console         %7.3f s  %6.1f us per task\n", v, v * 1e6 / n
  printf "  sh: out=$(exec true)      %7.3f s  %6.1f us per task   velmora / this = %.2f\n", p, p * 1e6 / n, v / p
  printf "  sh: out=$(true) (builtin) %7.3f s  %6.1f us per task   velmora / this = %.2f\n", b, b * 1e6 / n, v / b
}'
