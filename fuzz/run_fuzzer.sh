#!/usr/bin/env bash
# Runs one libFuzzer target for a fixed time from its seed corpus. New inputs go to a work
# folder, never into the committed corpus; an input that crashes, hangs or exhausts memory
# is left in WORK/findings/ and fails the run (keep it in the corpus as a named regression).
# A dictionary of the format's keywords (chunk names, block labels, headers), when given,
# lets the fuzzer splice them in whole instead of guessing them byte by byte.
# Usage: run_fuzzer.sh TARGET SEED_CORPUS WORK SECONDS [DICTIONARY]
set -uo pipefail
target=$1 seeds=$2 work=$3 seconds=$4 dict=${5:-}
rm -rf "$work"; mkdir -p "$work/corpus" "$work/findings"
[ -d "$seeds" ] || mkdir -p "$seeds"
keywords=(); [ -n "$dict" ] && keywords=(-dict="$dict")
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" "${keywords[@]}" \
    "$work/corpus" "$seeds" >"$work/log" 2>&1
status=$?
grep -E '^#[0-9]+.*(DONE|INITED)' "$work/log" | tail -2
if [ $status -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  tail -60 "$work/log"
  echo "fuzzing $(basename "$target") found a fault: $(ls "$work/findings")"
  exit 1
fi
