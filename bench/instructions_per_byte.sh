#!/usr/bin/env bash
# Instructions per byte of output through the screen model and renderer,
# counted by callgrind in passThrough alone (generating the output is not
# counted):
#   bench/instructions_per_byte.sh [BENCH] [ROWS COLS MIB KIND]
# BENCH defaults to build/bin/bench_passthrough_bench; 24 80 8 mixed.
set -euo pipefail
bench=${1:-build/bin/bench_passthrough_bench}
rows=${2:-24} cols=${3:-80} mib=${4:-8} kind=${5:-mixed}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='*passThrough*' \
  "$bench" --feed "$rows" "$cols" "$mib" "$kind" >"$out/log" 2>&1
bytes=$(sed -n 's/^\([0-9]*\) bytes in.*/\1/p' "$out/log")
instructions=$(sed -n 's/^summary: *//p' "$out/cg")
awk -v i="$instructions" -v b="$bytes" -v k="$kind" -v s="${cols}x${rows}" \
  'BEGIN { printf "%s %s: %d instructions for %d bytes, %.1f a byte\n", k, s, i, b, i / b }'
