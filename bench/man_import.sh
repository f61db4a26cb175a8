#!/usr/bin/env bash
# Sections 2 and 3 of this machine's manual pages into one help file, timed,
# against formatting the same pages with man one after another.
#
#   bench/man_import.sh [BUILD_DIR] [--full]
#
# Without --full the sequential run formats an even sample of 200 pages and
# is scaled to all of them, which keeps the benchmark brief.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
full=0
for arg in "$@"; do
  case $arg in
    --full) full=1 ;;
    *) build=$arg ;;
  esac
done
hc=$build/bin/dizerod-hc
[ -x "$hc" ] || { echo "no $hc: build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The page files as dizerod-hc counts them, and the files that are not links
# (what gets formatted), over the manual path.
IFS=: read -r -a roots <<<"$(manpath 2>/dev/null)"
files=0
: >"$work/pages"
for root in "${roots[@]}"; do
  for s in 2 3; do
    [ -d "$root/man$s" ] || continue
    files=$((files + $(find "$root/man$s" -maxdepth 1 \( -type f -o -type l \) | wc -l)))
    find "$root/man$s" -maxdepth 1 -type f >>"$work/pages"
  done
done
formatted=$(wc -l <"$work/pages")

now() { date +%s.%N; }
start=$(now)
"$hc" --man 2,3 -o "$work/LIBC.HLP" >"$work/summary"
import=$(echo "$(now) - $start" | bc -l)
"$hc" --check "$work/LIBC.HLP" >/dev/null

if [ "$full" = 1 ] || [ "$formatted" -le 200 ]; then
  cp "$work/pages" "$work/sample"
else
  awk -v n="$formatted" 'NR % int(n / 200) == 0' "$work/pages" | head -200 >"$work/sample"
fi
sampled=$(wc -l <"$work/sample")
start=$(now)
while IFS= read -r page; do
  env -i PATH="$PATH" LC_ALL=C.UTF-8 MANWIDTH=72 MANROFFOPT="-rLL=72n -rLT=72n" \
    man --nh --nj --local-file "$page" >/dev/null 2>&1 || true
done <"$work/sample"
sequential=$(echo "($(now) - $start) * $formatted / $sampled" | bc -l)

printf 'summary: %s\n' "$(cat "$work/summary")"
printf 'dizerod-hc --man 2,3: %.1f s, %d page files (%.0f/s), %d formatted (%.0f/s), %d processors\n' \
  "$import" "$files" "$(echo "$files / $import" | bc -l)" "$formatted" "$(echo "$formatted / $import" | bc -l)" "$(nproc)"
printf 'man one after another: %.1f s for the %d formatted pages (%s), %.0f pages/s\n' \
  "$sequential" "$formatted" "$([ "$sampled" = "$formatted" ] && echo all run || echo "$sampled run, scaled")" \
  "$(echo "$formatted / $sequential" | bc -l)"
printf 'speed-up: %.1fx; aim: under 15 s\n' "$(echo "$sequential / $import" | bc -l)"
