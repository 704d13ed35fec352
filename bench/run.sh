#!/usr/bin/env bash
# Benchmarks against trv572-sim with line pacing on:
#   bash bench/run.sh [BUILD_DIR]                  link timings and the one-change write ratio
#                                                  (no module latency)
#   bash bench/run.sh --soak [MINUTES] [BUILD_DIR] resident memory and CPU of the tool on every
#                                                  live sub-page, MINUTES each (default 3), the
#                                                  CPU beside that of `trv572ctl monitor` polling
#                                                  a second module in the same minutes; fails
#                                                  a sub-page whose CPU is over 0.5 % of a core.
#                                                  Offscreen unless QT_QPA_PLATFORM says (xcb
#                                                  under xvfb-run -a)
#   bash bench/run.sh --line [BUILD_DIR]           only the line under stress (bench/line_bench.sh:
#                                                  a streaming peer, a gateway 400 ms away,
#                                                  N modules on one line), which the first form
#                                                  runs too, after its own
# The programs are built in their own directory, by default
# ${XDG_CACHE_HOME:-~/.cache}/trv572-bench (or $TRV572_BENCH_BUILD), never in the source tree.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)

soak=
line=
minutes=3
if [[ ${1:-} == --line ]]; then
    line=1
    shift
elif [[ ${1:-} == --soak ]]; then
    soak=1
    shift
    if [[ ${1:-} =~ ^[0-9]+([.][0-9]+)?$ ]]; then
        minutes=$1
        shift
    fi
fi
build=${1:-${TRV572_BENCH_BUILD:-${XDG_CACHE_HOME:-$HOME/.cache}/trv572-bench}}

if [[ ! -f $build/CMakeCache.txt ]]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        "${launcher[@]}" >/dev/null
fi
line_targets=(trv572-sim trv572ctl trv572-delay-proxy trv572-hostile-peer)
targets=(trv572-sim trv572-bench trv572-config-bench "${line_targets[@]}")
[[ -n $soak ]] && targets=(trv572-sim trv572-soak trv572ctl)
[[ -n $line ]] && targets=("${line_targets[@]}")
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null
[[ -n $line ]] && exec bash "$src/bench/line_bench.sh" "$build"

dir=$(mktemp -d)
sims=()
trap 'for p in "${sims[@]}"; do kill $p 2>/dev/null; done; rm -rf "$dir"' EXIT
latency=(--latency 0)
[[ -n $soak ]] && latency=() # the soak runs against a module with its usual reaction time
# A module publishing $dir/$1, its commands read from $dir/$1.ctl; it starts once that
# has a writer.
start_sim() {
    mkfifo "$dir/$1.ctl"
    "$build/bin/trv572-sim" --link "$dir/$1" "${latency[@]}" < "$dir/$1.ctl" > "$dir/$1.out" &
    sims+=($!)
}
wait_ready() {
    until grep -q '^ready' "$dir/$1.out" 2>/dev/null; do
        kill -0 "${sims[-1]}" || { echo "trv572-sim did not start" >&2; exit 1; }
        sleep 0.05
    done
}
start_sim tty
exec 3>"$dir/tty.ctl"
wait_ready tty

if [[ -z $soak ]]; then
    status=0
    "$build/bin/trv572-bench" "$dir/tty" || status=1
    "$build/bin/trv572-config-bench" "$dir/tty" || status=1
    echo
    bash "$src/bench/line_bench.sh" "$build" || status=1
    exit $status
fi
# A running engine with a warning: lamps, relays, the state line and the lists all change.
# The second module, for the monitor beside the window, runs the same.
start_sim tty2
exec 4>"$dir/tty2.ctl"
wait_ready tty2
for fd in 3 4; do printf 'manual\nstart\nalarm fail-to-charge 1\n' >&$fd; done
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/trv572-soak" "$dir/tty" \
    --minutes "$minutes" --beside "$dir/tty2" --ctl "$build/bin/trv572ctl"
