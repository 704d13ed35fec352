#!/usr/bin/env bash
# The command-line tool's start-up, side by side in one run:
#   bash bench/startup_bench.sh [BIN_DIR] [RUNS]       (default build/bin, 20 runs)
# - CPU time (user + system) of `trv572ctl --version` against `trv572-sim --version`
#   (target: at most 1.5 times);
# - whole-process wall time of `trv572ctl version` (one register read from the virtual module
#   at the line rate) against mbpoll reading the same register (target: at most mbpoll's time).
# GNU time and bc do the counting; `bash scripts/install-deps.sh --bench` installs them and
# mbpoll, without which that row is left out. Run it on a quiet machine: the wall times count waiting for a core.
set -euo pipefail
bin=${1:-build/bin}
runs=${2:-20}

# CPU seconds (user + system) of one run of a command line: all runs in one measurement,
# since one run takes less than the clock's 10 ms steps.
cpu() {
    /usr/bin/time -o "$times" -f '%U %S' bash -c \
        'for _ in $(seq "$0"); do "$@" >/dev/null 2>&1 || true; done' "$runs" "$@"
    read -r user sys <"$times"
    echo "scale=4; ($user + $sys) / $runs" | bc -l
}

# Median wall seconds of one run of a command line, to the microsecond.
wall() {
    local samples=()
    for _ in $(seq "$runs"); do
        local start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1 || true
        samples+=("$(echo "$EPOCHREALTIME - $start" | bc -l)")
    done
    printf '%s\n' "${samples[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p"
}

times=$(mktemp)
ratio() { echo "scale=2; $1 / $2" | bc -l 2>/dev/null || echo "-"; }

ctl_cpu=$(cpu "$bin/trv572ctl" --version)
sim_cpu=$(cpu "$bin/trv572-sim" --version)
echo "start-up ($runs runs each: CPU the mean, wall the median)"
printf '  %-44s %6ss CPU  against trv572-sim --version %6ss: ratio %s (target <= 1.5)\n' \
    "trv572ctl --version" "$ctl_cpu" "$sim_cpu" "$(ratio "$ctl_cpu" "$sim_cpu")"

work=$(mktemp -d)
"$bin/trv572-sim" --link "$work/line" >/dev/null 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$work" "$times"' EXIT
for _ in $(seq 100); do [[ -e $work/line ]] && break; sleep 0.05; done
device=$(readlink -f "$work/line")

ctl_wall=$(wall "$bin/trv572ctl" --port "$device" version)
printf '  %-44s %6ss wall' "trv572ctl version" "$ctl_wall"
if command -v mbpoll >/dev/null; then
    # The version register (50) by function 3; mbpoll counts references from 1.
    mb_wall=$(wall mbpoll -m rtu -b 9600 -d 8 -P none -s 2 -a 1 -t 4 -r 51 -c 1 -1 \
        -o 1 "$device")
    printf '  against mbpoll %6ss: ratio %s (target <= 1)\n' "$mb_wall" \
        "$(ratio "$ctl_wall" "$mb_wall")"
else
    printf '  (mbpoll not installed: no comparison)\n'
fi
