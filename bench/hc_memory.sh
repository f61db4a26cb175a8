#!/usr/bin/env bash
# The help compiler's peak memory on large sources: a source of SIZE MB
# (default 200) of 70-character lines under a heading every thousand lines,
# compiled, against one of a tenth of that size.
#
#   bench/hc_memory.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size=${2:-200}
hc=$build/bin/dizerod-hc
[ -x "$hc" ] || { echo "no $hc: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A source of about $1 MB.
source_of() {
  awk -v bytes=$(($1 * 1024 * 1024)) 'BEGIN {
    for (n = 0; total < bytes; n++) {
      line = (n % 1000 == 0) ? sprintf("%%%%K%07d topic %d", n / 1000, n) \
                             : sprintf("line %d of the topic, words enough to fill a line of plain length", n)
      print line; total += length(line) + 1
    } }'
}

measure() {
  source_of "$1" >"$work/source.txt"
  local bytes kib
  bytes=$(stat -c %s "$work/source.txt")
  kib=$(/usr/bin/time -f %M "$hc" "$work/source.txt" -o "$work/HELP.HLP" 2>&1 >/dev/null | tail -1)
  echo "source $((bytes / 1024 / 1024)) MB: peak resident $((kib / 1024)) MB, $((kib * 1024 * 10 / bytes))/10 of the source"
}

measure $((size / 10))
measure "$size"
