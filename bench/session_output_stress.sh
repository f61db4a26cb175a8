#!/usr/bin/env bash
# A hosted program writing SIZE MiB (default 1024) of random bytes through a
# session: the time it takes, dizerod's peak memory, and that the hot key
# still opens the window afterwards (the session stress test at that size).
#
#   bench/session_output_stress.sh [BUILD_DIR] [SIZE_MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
DIZEROD_STRESS_MIB=${2:-1024} "$build/bin/tests_host" --gtest_filter=SessionStress.RandomOutput*
