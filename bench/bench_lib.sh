# What the whole-program benchmark scripts share: their task documents and their statistics.
# Sourced, not run.
# shellcheck shell=bash

# bench_document N COMMAND: prints a task document of N tasks ("task 1" ...) that run COMMAND
# and whose window closes itself after the last one.
bench_document() {
  local n="$1" command="$2" i
  command="${command//\\/\\\\}"
  command="${command//\"/\\\"}"
  printf '{"title":"bench","description":"%s tasks","canclose":true,"tasks":[' "$n"
  for ((i = 1; i <= n; i++)); do
    [ "$i" -eq 1 ] || printf ','
    printf '{"description":"task %d","command":"%s"}' "$i" "$command"
  done
  printf ']}'
}

# bench_median: the median of the numbers on standard input, one a line (the mean of the two
# middle ones for an even count); a line that is no number (a failed run's "nan") is left out,
# and no number at all gives "nan".
bench_median() {
  awk '$1 + 0 == $1 { print $1 }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_paired FILE BASE: the median of the ratios of FILE's first column to BASE's, line by
# line. The scripts write a line to each file per round, and a round's runs follow each other,
# so a drift of the machine's speed between rounds (tens of per cent on a shared VM) cancels
# out of these, where it stays in the ratio of two medians. A round where either run gave no
# number is left out.
bench_paired() {
  paste -d' ' <(cut -d' ' -f1 "$1") <(cut -d' ' -f1 "$2") | awk '$1 + 0 == $1 && $2 + 0 == $2 && $2 > 0 { print $1 / $2 }' | bench_median
}
