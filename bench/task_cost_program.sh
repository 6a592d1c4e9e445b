#!/usr/bin/env bash
# The cost of one task of the whole program, on documents of N tasks whose command is
# /bin/true, beside two baselines doing the same work in the same run: the floor
# (bench/spawn_floor: posix_spawn with the three streams on pipes, both outputs read to their
# end, waitpid) and a shell loop capturing each output (`out=$(/bin/true)`). Runs interleaved
# (each round in another order), the median wall time of RUNS runs of each; the peak resident
# size (GNU time) of the median runs' largest. Prints the time per task of each run kind, each ratio (the median of the
# rounds' ratios, since the machine's speed drifts between rounds; judged against its target at
# 1000 tasks, the size the targets are set for), and whether the per-task time of the largest N
# stays within 1.1x of the smallest one's.
#
# Usage: bench/task_cost_program.sh [PROGRAM] [RUNS] [N...]
#        (default build/release/src/main/velmora, 7 runs, N 100 1000 10000; the floor is
#        build/release/bench/spawn_floor, or VELMORA_SPAWN_FLOOR)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
source "$(dirname "$0")/bench_lib.sh"
velmora_install_packages "${VELMORA_BENCH_PACKAGES[@]}"

program="${1:-$VELMORA_ROOT/build/release/src/main/velmora}"
runs="${2:-7}"
shift $(($# > 2 ? 2 : $#))
counts=("$@")
[ "${#counts[@]}" -gt 0 ] || counts=(100 1000 10000)
floor="${VELMORA_SPAWN_FLOOR:-$VELMORA_ROOT/build/release/bench/spawn_floor}"
for file in "$program" "$floor"; do
  [ -x "$file" ] || { echo "not built: $file (cmake --preset release && cmake --build build/release)" >&2; exit 2; }
done
work="$(mktemp -d)"
cleanup() {
  velmora_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# One X server for every window run, so that its start is in none of them.
velmora_start_xvfb 1024x768x24
display="$DISPLAY"

# run NAME N COMMAND...: appends "seconds peak-KiB" of one run to $work/NAME.N.
run() {
  local name="$1" n="$2" start end
  shift 2
  start="$(date +%s%N)"
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1
  end="$(date +%s%N)"
  echo "$(((end - start) / 1000)) $(tail -n 1 "$work/time")" >>"$work/$name.$n"
}

# The median of the runs' seconds and the largest peak of all runs.
summary() {
  awk -v us="$(cut -d' ' -f1 "$1" | bench_median)" -v peak="$(cut -d' ' -f2 "$1" | sort -n | tail -n 1)" \
    'BEGIN { printf "%.6f %d\n", us / 1e6, peak }'
}

# paired NAME BASE N: NAME's ratio to BASE, round by round (bench_paired).
paired() {
  bench_paired "$work/$1.$3" "$work/$2.$3"
}

for n in "${counts[@]}"; do
  bench_document "$n" /bin/true >"$work/tasks.$n.json"
done
# run_kind KIND N: one run of KIND on N tasks.
run_kind() {
  local n="$2"
  case "$1" in
    floor) run floor "$n" "$floor" "$n" /bin/true ;;
    shell) run shell "$n" sh -c "i=0; while [ \$i -lt $n ]; do out=\$(/bin/true); i=\$((i + 1)); done" ;;
    console) run console "$n" "$program" --console --json="$work/tasks.$n.json" ;;
    offscreen) run offscreen "$n" env QT_QPA_PLATFORM=offscreen "$program" --json="$work/tasks.$n.json" ;;
    xvfb) run xvfb "$n" env QT_QPA_PLATFORM=xcb DISPLAY="$display" "$program" --json="$work/tasks.$n.json" ;;
  esac
}

# Every size in every round, so that a change of the machine's load reaches all of them alike.
# Each round starts at the next kind, so that no kind always follows the same one (the floor
# right after a window, say, while the X server still tidies up) or always runs first.
kinds=(floor shell console offscreen xvfb)
for ((r = 1; r <= runs; r++)); do
  for n in "${counts[@]}"; do
    for ((k = 0; k < ${#kinds[@]}; k++)); do
      run_kind "${kinds[(r + k) % ${#kinds[@]}]}" "$n"
    done
  done
done

echo "tasks of /bin/true, median of $runs runs (wall time), runs interleaved; each ratio is the"
echo "median of the rounds' ratios, the ratio of the medians beside it"
for n in "${counts[@]}"; do
  read -r f fm < <(summary "$work/floor.$n")
  read -r s sm < <(summary "$work/shell.$n")
  read -r c cm < <(summary "$work/console.$n")
  read -r o om < <(summary "$work/offscreen.$n")
  read -r x xm < <(summary "$work/xvfb.$n")
  awk -v n="$n" -v f="$f" -v s="$s" -v c="$c" -v o="$o" -v x="$x" -v fm="$fm" -v sm="$sm" \
    -v cm="$cm" -v om="$om" -v xm="$xm" \
    -v cf="$(paired console floor "$n")" -v cs="$(paired console shell "$n")" \
    -v of="$(paired offscreen floor "$n")" -v os="$(paired offscreen shell "$n")" \
    -v xf="$(paired xvfb floor "$n")" -v xs="$(paired xvfb shell "$n")" 'function line(name, t, m) {
      printf "  %-22s %8.3f s %8.1f us per task  peak %6.1f MiB\n", name, t, t * 1e6 / n, m / 1024
    }
    # The targets are for 1000 tasks; at other sizes the start weighs more or less, and the
    # ratios are printed without a verdict.
    function ratio(name, r, t, base, baseName, target) {
      if (n == 1000)
        printf "  %-22s %5.2fx %-6s (target <= %.2fx) %-6s medians %5.2fx\n", name, r, baseName,
          target, r <= target ? "ok" : "MISSED", t / base
      else
        printf "  %-22s %5.2fx %-6s (target at 1000 tasks)  medians %5.2fx\n", name, r, baseName,
          t / base
    }
    BEGIN {
      printf "%d tasks\n", n
      line("floor (spawn_floor)", f, fm)
      line("sh: out=$(/bin/true)", s, sm)
      line("velmora --console", c, cm)
      line("window, offscreen", o, om)
      line("window, Xvfb", x, xm)
      ratio("console", cf, c, f, "floor", 1.10)
      ratio("console", cs, c, s, "sh", 0.90)
      ratio("window, offscreen", of, o, f, "floor", 1.15)
      ratio("window, offscreen", os, o, s, "sh", 0.95)
      ratio("window, Xvfb", xf, x, f, "floor", 1.15)
      ratio("window, Xvfb", xs, x, s, "sh", 0.95)
    }'
done

if [ "${#counts[@]}" -gt 1 ]; then
  first="${counts[0]}"
  last="${counts[${#counts[@]} - 1]}"
  echo "per-task time at $last tasks against $first tasks (target <= 1.10x)"
  for name in console offscreen xvfb; do
    read -r a _ < <(summary "$work/$name.$first")
    read -r b _ < <(summary "$work/$name.$last")
    awk -v name="$name" -v a="$a" -v b="$b" -v na="$first" -v nb="$last" 'BEGIN {
      r = (b / nb) / (a / na)
      printf "  %-22s %5.2fx %s\n", name, r, r <= 1.10 ? "ok" : "MISSED"
    }'
  done
fi
