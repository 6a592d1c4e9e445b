#!/usr/bin/env bash
# The cost of one task on Windows, under Wine: the whole program on a document of TASKS tasks
# beside the bare loop it is built from, for two commands, a console program that ends at once
# (bench/quick_exit_win32.cpp) and `cmd.exe /C exit 0`. For each command, runs interleaved:
#   floor    bench/spawn_floor_win32.cpp, a console program: CreateProcessW + three pipes +
#            ReadFile of both outputs to their end + WaitForSingleObject, TASKS times
#   console  velmora.exe --console --json=DOCUMENT
#   window   velmora.exe --json=DOCUMENT, on an Xvfb of its own
#   for /L   cmd.exe's own loop over the command: it captures nothing, a reference only
# Each is a whole process started by `wine`, with one wine server and Wine's desktop kept for
# the run in a fresh prefix. Prints the median wall time, the time per task and each figure's
# ratio to the floor (target: at most 1.15 for the console and the window).
# Usage: bench/per_task_windows.sh [TASKS] [RUNS] [PROGRAM]
#        (defaults 200, 5 and the windows build's velmora.exe)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
source "$(dirname "$0")/bench_lib.sh"
velmora_install_packages "${VELMORA_BUILD_PACKAGES[@]}" "${VELMORA_WINDOWS_PACKAGES[@]}" \
  "${VELMORA_BENCH_PACKAGES[@]}"
tasks="${1:-200}"
runs="${2:-5}"
velmora_build windows per_task_windows
build="$VELMORA_ROOT/build/windows"
work="$(mktemp -d)"
trap 'velmora_stop_wine; velmora_stop_xvfb; rm -rf "$work"' EXIT
# The X server first, as for the tests: the prefix's desktop is made on it. A prefix of its
# own, so that the tests can run meanwhile.
unset DISPLAY WAYLAND_DISPLAY
velmora_start_xvfb
velmora_wine_prefix "$build/per-task-wineprefix"
# Xvfb has no window manager, and Wine's X11 driver waits up to 2 s at a managed window's
# close for one to withdraw it: 10 ms a task at 200 tasks, which neither Windows nor a desktop
# with a manager has. The bench's prefix tells Wine that no manager places its windows (its
# setting for a display without one), so that the window's figure is the program's;
# VELMORA_WINE_MANAGED=Y measures with the wait.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "${VELMORA_WINE_MANAGED:-N}" /f \
  >/dev/null 2>&1

# Wine's desktop (explorer.exe) runs while a process uses it and closes a moment after the last
# one has gone. The floor and the quick program never use it, so during a floor run it closed,
# and the velmora.exe run after it paid its start again: 0.5 to 10 s before the first task
# (any process that uses the desktop does, `velmora.exe --version` too). An idle cmd.exe, which
# uses it, holds it open for the whole run, so that no timed run pays that start.
mkfifo "$work/hold"
exec {hold}<>"$work/hold"
wine cmd.exe /K <&"$hold" >/dev/null 2>&1 &
holder=$!
trap 'kill "$holder" 2>/dev/null || true; exec {hold}>&-; velmora_stop_wine; velmora_stop_xvfb; rm -rf "$work"' EXIT

velmora="${3:-$build/src/main/velmora.exe}"
floor="$build/bench/velmora_spawn_floor.exe"
quick="$(winepath -w "$build/bench/velmora_quick_exit.exe" 2>/dev/null)"
commands=("$quick" "cmd.exe /C exit 0")
names=("quick_exit" "cmd_exit")

# document NAME COMMAND: a document of $tasks tasks running COMMAND; prints its Windows path.
document() {
  bench_document "$tasks" "$2" >"$work/$1.json"
  winepath -w "$work/$1.json" 2>/dev/null
}

# timed FILE COMMAND...: appends COMMAND's wall time in seconds to FILE; a failed run is
# reported and appends "nan", which counts as no figure (and leaves its round out of the
# paired ratios).
timed() {
  local file="$1" start end status=0
  shift
  start="$(date +%s%N)"
  "$@" >"$work/last_output" 2>"$work/last_error" || status=$?
  end="$(date +%s%N)"
  if [ "$status" -ne 0 ]; then
    echo "per_task_windows: '$*' ended with $status:" >&2
    # No line found is no reason to end the whole benchmark.
    grep -a -h -A2 'EXCEPTION\|velmora' "$work/last_output" "$work/last_error" | head -n 8 >&2 || true
    echo nan >>"$file"
    return 0
  fi
  awk -v ns="$((end - start))" 'BEGIN { printf "%.3f\n", ns / 1e9 }' >>"$file"
}

documents=()
for c in 0 1; do
  documents+=("$(document "${names[$c]}" "${commands[$c]}")")
done
# Once before the timed runs: the first start of each program in a fresh prefix costs more.
for c in 0 1; do
  timed "$work/warm" wine "$floor" 1 "${commands[$c]}"
  timed "$work/warm" wine "$velmora" --console "--json=${documents[$c]}"
  timed "$work/warm" wine "$velmora" "--json=${documents[$c]}"
done
for ((run = 1; run <= runs; run++)); do
  for c in 0 1; do
    n="${names[$c]}"
    timed "$work/$n.floor" wine "$floor" "$tasks" "${commands[$c]}"
    timed "$work/$n.console" wine "$velmora" --console "--json=${documents[$c]}"
    timed "$work/$n.window" wine "$velmora" "--json=${documents[$c]}"
    timed "$work/$n.for" wine cmd.exe /C "for /L %i in (1,1,$tasks) do @${commands[$c]}"
  done
done

echo "$tasks tasks, median of $runs interleaved runs (wall time of the whole process under Wine);"
echo "each ratio is the median of the rounds' ratios, the ratio of the medians beside it"
for c in 0 1; do
  n="${names[$c]}"
  echo "${commands[$c]}"
  f="$(bench_median <"$work/$n.floor")"
  for kind in floor console window for; do
    m="$(bench_median <"$work/$n.$kind")"
    p="$(bench_paired "$work/$n.$kind" "$work/$n.floor")"
    all="$(tr '\n' ' ' <"$work/$n.$kind")"
    awk -v kind="$kind" -v m="$m" -v f="$f" -v p="$p" -v n="$tasks" -v all="$all" 'BEGIN {
      label["floor"] = "bare CreateProcessW loop"; label["console"] = "velmora.exe --console"
      label["window"] = "velmora.exe (window)"; label["for"] = "cmd.exe for /L (reference)"
      printf "  %-28s %8.3f s %7.1f ms per task", label[kind], m, m * 1000 / n
      if (kind == "console" || kind == "window")
        printf "   %.2fx the floor (target 1.15x: %s), medians %.2fx", p, p <= 1.15 ? "met" : "missed", m / f
      else if (kind == "for")
        printf "   %.2fx the floor, medians %.2fx", p, m / f
      printf "\n    runs: %s\n", all
    }'
  done
done
