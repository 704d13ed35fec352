#!/usr/bin/env bash
# Benchmark of the link against trv572-sim with pacing on (no module latency), e.g.
#   bash bench/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" -j2 --target trv572-sim trv572-bench >/dev/null
dir=$(mktemp -d)
trap 'kill $sim 2>/dev/null; rm -rf "$dir"' EXIT
mkfifo "$dir/ctl"
"$build/bin/trv572-sim" --link "$dir/tty" --latency 0 < "$dir/ctl" > "$dir/out" &
sim=$!
exec 3>"$dir/ctl"
until grep -q '^ready' "$dir/out" 2>/dev/null; do
    kill -0 $sim || { echo "trv572-sim did not start" >&2; exit 1; }
    sleep 0.05
done
"$build/bin/trv572-bench" "$dir/tty"
