#!/usr/bin/env bash
# Prints the slowest tests of the last ctest run: bash scripts/slowest-tests.sh [BUILD_DIR]
# [COUNT] (default build and 10), read from ctest's own log of that run.
set -euo pipefail
build=${1:-build}
count=${2:-10}
log="$build/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "slowest-tests: no test run in $build" >&2; exit 0; }
echo "slowest tests (seconds):"
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     /^Test time =/ { printf "%8.2f  %s\n", $4, name }' "$log" | sort -rn | sed -n "1,${count}p"
