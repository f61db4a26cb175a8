#!/usr/bin/env bash
# The manual pages' help of a session, on this machine's pages: the first
# build of all default sections (wall, CPU, peak memory, pages, topics and
# keys), a later start with nothing changed against one with -F, and the
# rebuild after one package's pages were added.
#
#   bench/man_cache.sh [BUILD_DIR] [PACKAGE] [-- TASKSET_CPUS]
#
# PACKAGE (default git-man) is the package whose pages stand for the added
# ones: copies of them in a manual folder ahead of the system's. With
# "-- 0,1" every step runs under taskset -c 0,1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
package=${2:-git-man}
cpus=${4:-}
bench=$build/bin/bench_man_cache_bench
hc=$build/bin/dizerod-hc
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run=()
[ -n "$cpus" ] && run=(taskset -c "$cpus")
export XDG_CACHE_HOME=$work/cache
system=$(manpath 2>/dev/null)
export MANPATH=$system

echo "== first build, all default sections${cpus:+ on CPUs $cpus}"
/usr/bin/time -f "wall %e s, CPU %P, peak memory %M KiB" "${run[@]}" "$bench"

echo "== later start, nothing changed, against a start with -F"
"$hc" data/cvn.txt -o "$work/USER.HLP" --hdx "$work/USER.HDX"
"${run[@]}" "$bench" --help-file "$work/USER.HLP" >/dev/null  # the merge is made once
for i in 1 2 3; do "${run[@]}" "$bench" | tail -1 | sed 's/^/default: /'; done
for i in 1 2 3; do "${run[@]}" "$bench" --help-file "$work/USER.HLP" | tail -1 | sed 's/^/with -F:  /'; done

echo "== after the pages of $package were added"
mkdir -p "$work/added"
dpkg -L "$package" | grep -E '/man/man[0-9a-z]+/[^/]+$' | while read -r page; do
  folder=$work/added/$(basename "$(dirname "$page")")
  mkdir -p "$folder"
  cp "$page" "$folder/"
done
echo "$(find "$work/added" -type f | wc -l) page files added"
export MANPATH=$work/added:$system
/usr/bin/time -f "wall %e s, CPU %P, peak memory %M KiB" "${run[@]}" "$bench"
