#!/usr/bin/env bash
# The whole program showing one large command output, under a virtual X server: its peak
# resident size and run time beside a baseline run whose task prints one line, so the
# difference is what the output costs (child process, pipes, worker and log area together).
# Usage: bench/log_view_program.sh [PROGRAM] [MEGABYTES]   (default build/release, 100 MB)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/src/app/velmora}"
megabytes="${2:-100}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Lines of 64 bytes ending in CR LF, produced by the child itself.
cat >"$work/print.sh" <<SCRIPT
yes 'velmora log line with some text to show in the log area 012345' | sed 's/\$/\r/' |
  head -c $((megabytes * 1024 * 1024))
SCRIPT
# A second task keeps the window open while the log area takes the output in (the window
# closes itself once the last task is done).
hold='{"description":"hold","command":"sleep 8"}'
printf '{"title":"bench","description":"large output","canclose":true,"tasks":[{"description":"big","command":"sh %s"},%s]}' \
  "$work/print.sh" "$hold" >"$work/big.json"
printf '{"title":"bench","description":"baseline","canclose":true,"tasks":[{"description":"small","command":"echo small"},%s]}' \
  "$hold" >"$work/small.json"

measure() {
  local name="$1" document="$2"
  QT_QPA_PLATFORM=xcb /usr/bin/time -f "%M %e" -o "$work/$name.time" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$program" --json="$document" >/dev/null 2>&1
  read -r kb seconds <"$work/$name.time"
  echo "$name $kb $seconds"
}

# /usr/bin/time reports the largest child of xvfb-run: the program itself (Xvfb stays small).
read -r _ baseKb baseSeconds < <(measure baseline "$work/small.json")
read -r _ bigKb bigSeconds < <(measure large "$work/big.json")
awk -v mb="$megabytes" -v b="$baseKb" -v l="$bigKb" -v bs="$baseSeconds" -v ls="$bigSeconds" 'BEGIN {
  printf "baseline (one line):  peak RSS %.1f MB, %.2f s\n", b / 1024, bs
  printf "large (%d MB output): peak RSS %.1f MB, %.2f s\n", mb, l / 1024, ls
  printf "increase: %.1f MB = %.2f x the output\n", (l - b) / 1024, (l - b) / 1024 / mb
}'
