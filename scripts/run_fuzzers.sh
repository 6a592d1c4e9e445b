#!/usr/bin/env bash
# Runs every fuzz_* program of a folder for a bounded time from its seed corpus.
# Usage: run_fuzzers.sh FUZZER_FOLDER CORPUS_ROOT CRASH_ROOT SECONDS
# CORPUS_ROOT/<fuzzer>/ holds each fuzzer's committed seeds, which stay as they are.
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
  mkdir -p "$work/$name"
  echo "--- $name"
  # New inputs go to the scratch folder; the committed seed corpus stays as it is.
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$name/" "$work/$name" "$corpus/$name" \
    2>"$work/$name.log" || { tail -50 "$work/$name.log"; exit 1; }
  tail -1 "$work/$name.log"
done
