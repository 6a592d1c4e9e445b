#!/usr/bin/env bash
# Runs every fuzz_* program of a folder for a bounded time from its seed corpus.
# Usage: run_fuzzers.sh FUZZER_FOLDER CORPUS_ROOT CRASH_ROOT SECONDS
# CORPUS_ROOT/<fuzzer>/ holds each fuzzer's committed seeds, which stay as they are; the inputs
# that crash a fuzzer are kept in CRASH_ROOT/<fuzzer>/ and printed when it fails.
set -euo pipefail

fuzzers="$1"
corpus="$2"
crash_root="$3"
seconds="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for fuzzer in "$fuzzers"/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  crashes="$crash_root/$name"
  mkdir -p "$work/$name" "$crashes"
  # Inputs kept from earlier runs stay, but only this run's are reported.
  find "$crashes" -type f | sort >"$work/$name.before"
  echo "--- $name"
  # New inputs go to the scratch folder; the committed seed corpus stays as it is.
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" "$work/$name" "$corpus/$name" 2>"$work/$name.log"; then
    tail -50 "$work/$name.log"
    find "$crashes" -type f | sort >"$work/$name.after"
    kept="$(comm -13 "$work/$name.before" "$work/$name.after")"
    echo "velmora: $name failed"
    if [ -n "$kept" ]; then
      while IFS= read -r input; do
        echo "  crash input: $input (replay: $fuzzer $input)"
      done <<<"$kept"
    else
      echo "  it wrote no crash input; its log is above"
    fi
    exit 1
  fi
  tail -1 "$work/$name.log"
done
