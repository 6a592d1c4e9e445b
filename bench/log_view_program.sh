#!/usr/bin/env bash
# The whole program under a virtual X server: its peak resident size and run time for one load
# beside a baseline run of one small task, so the difference is what the load costs (document,
# child processes, pipes, worker, labels and log area together).
#
# Usage: bench/log_view_program.sh [PROGRAM] [SIZE] [CASE]   (default build/release)
#   output       one task printing SIZE MB in lines of 64 bytes (default SIZE 100)
#   tasks        SIZE tasks running `true` (default SIZE 100000)
#   description  a "description" of SIZE MB (default SIZE 200)
#   task         one task whose "description" has SIZE MB (default SIZE 200)
#   title        a "title" of SIZE MB (default SIZE 200)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
velmora_install_packages "${VELMORA_BENCH_PACKAGES[@]}"

program="${1:-$VELMORA_ROOT/build/release/src/main/velmora}"
kind="${3:-output}"
case "$kind" in
  output) size="${2:-100}" ;;
  tasks) size="${2:-100000}" ;;
  description | task | title) size="${2:-200}" ;;
  *) echo "unknown case: $kind" >&2; exit 2 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# SIZE MB of text in lines of 64 bytes, as one JSON string.
long_text() {
  printf '"'
  # `yes` ends on a broken pipe.
  yes 'velmora long text with some words to show in the window 0123' | tr '\n' ' ' |
    head -c $((size * 1024 * 1024)) || true
  printf '"'
}

# The window closes itself once the last task is done; the "hold" task keeps it open while the
# log area takes a large text in.
hold='{"description":"hold","command":"sleep 8"}'
small='{"description":"small","command":"echo small"}'
tail_with() { # tasks
  printf ',"canclose":true,"tasks":[%s]}' "$1"
}
{ printf '{"title":"bench","description":"baseline"'; tail_with "$small"; } >"$work/small.json"
case "$kind" in
  output)
    cat >"$work/print.sh" <<SCRIPT
yes 'velmora log line with some text to show in the log area 012345' | sed 's/\$/\r/' |
  head -c $((size * 1024 * 1024))
SCRIPT
    printf '{"title":"bench","description":"large output"' >"$work/load.json"
    tail_with "{\"description\":\"big\",\"command\":\"sh $work/print.sh\"},$hold" >>"$work/load.json"
    ;;
  tasks)
    {
      printf '{"title":"bench","description":"many tasks"'
      tail_with "$(yes '{"description":"true task","command":"true"}' | head -n "$size" |
        paste -sd, - || true)"
    } >"$work/load.json"
    ;;
  description)
    { printf '{"title":"bench","description":'; long_text; tail_with "$small"; } >"$work/load.json"
    ;;
  task)
    {
      printf '{"title":"bench","description":"long task description","canclose":true,"tasks":['
      printf '{"description":'
      long_text
      printf ',"command":"echo small"},%s]}' "$hold"
    } >"$work/load.json"
    ;;
  title)
    { printf '{"title":'; long_text; printf ',"description":"long title"'; tail_with "$small"; } \
      >"$work/load.json"
    ;;
esac

measure() {
  local name="$1" document="$2" status=0
  QT_QPA_PLATFORM=xcb /usr/bin/time -f "%M %e" -o "$work/$name.time" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$program" --json="$document" >/dev/null 2>&1 ||
    status=$?
  read -r kb seconds <"$work/$name.time"
  echo "$name $kb $seconds $status"
}

# /usr/bin/time reports the largest child of xvfb-run: the program itself (Xvfb stays small).
read -r _ baseKb baseSeconds baseStatus < <(measure baseline "$work/small.json")
read -r _ loadKb loadSeconds loadStatus < <(measure load "$work/load.json")
fileMb="$(du -m "$work/load.json" | cut -f1)"
awk -v kind="$kind" -v size="$size" -v b="$baseKb" -v l="$loadKb" -v bs="$baseSeconds" \
  -v ls="$loadSeconds" -v st="$baseStatus/$loadStatus" -v file="$fileMb" 'BEGIN {
  printf "baseline (one small task): peak RSS %.1f MB, %.2f s\n", b / 1024, bs
  printf "%s %s (document %d MB): peak RSS %.1f MB, %.2f s\n", kind, size, file, l / 1024, ls
  printf "increase: %.1f MB", (l - b) / 1024
  if (kind == "tasks") printf " = %.2f kB per task", (l - b) / size
  else printf " = %.2f x the text", (l - b) / 1024 / size
  printf "; exit status baseline/load %s\n", st
}'
