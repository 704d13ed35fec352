#!/usr/bin/env bash
# Fleet benchmark: N virtual modules on TCP (default 20), one trv572ctl monitor --mqtt per
# module, a local mosquitto broker on a loopback port and one subscriber, for SECONDS
# (default 60). Prints the CPU of each monitor as a share of one core, and every module's
# readings published against those received (loss), e.g.
#   bash bench/fleet_bench.sh [build-dir] [modules] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
modules="${2:-20}"
seconds="${3:-60}"
command -v mosquitto >/dev/null || PATH="$PATH:/usr/sbin"
command -v mosquitto >/dev/null || { echo "mosquitto is not installed" >&2; exit 1; }
cmake --build "$build" -j2 --target trv572-sim trv572ctl >/dev/null
dir=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

# A loopback port that is free: the broker says when it is not, and another is tried.
for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 30000))
    printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" \
        > "$dir/broker.conf"
    [ "$(id -u)" -ne 0 ] || echo 'user root' >> "$dir/broker.conf"
    mosquitto -c "$dir/broker.conf" > "$dir/broker.log" 2>&1 &
    broker=$!
    for _ in $(seq 50); do
        mosquitto_pub -h 127.0.0.1 -p "$port" -t trv572-bench/probe -m x 2>/dev/null && break 2
        kill -0 $broker 2>/dev/null || break
        sleep 0.1
    done
    kill $broker 2>/dev/null || true
done
pids+=($broker)
mosquitto_sub -h 127.0.0.1 -p "$port" -q 1 -t 'trv572/+/state' -F '%t' > "$dir/received" &
pids+=($!)
sleep 0.5

clk=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

monitors=()
sims=()
for i in $(seq 1 "$modules"); do
    "$build/bin/trv572-sim" --link "$dir/tty$i" --tcp 0 < /dev/null > "$dir/sim$i.out" 2>&1 &
    sims+=($!)
    pids+=($!)
done
for i in $(seq 1 "$modules"); do
    until grep -q '^ready' "$dir/sim$i.out" 2>/dev/null; do sleep 0.05; done
    url=$(awk '{print $3}' "$dir/sim$i.out")
    TRV572_PORTS="" "$build/bin/trv572ctl" --port "$url" monitor --mqtt "127.0.0.1:$port" \
        --mqtt-name "set$i" > /dev/null 2> "$dir/mon$i.err" &
    monitors+=($!)
    pids+=($!)
done

# Measure from the first reading of every module, so start-up is not counted.
sleep 3
declare -A start
for p in "${monitors[@]}" "${sims[@]}"; do start[$p]=$(cpu_ticks "$p"); done
t0=$(date +%s.%N)
sleep "$seconds"
t1=$(date +%s.%N)
mon_ticks=0
sim_ticks=0
for p in "${monitors[@]}"; do mon_ticks=$((mon_ticks + $(cpu_ticks "$p") - ${start[$p]})); done
for p in "${sims[@]}"; do sim_ticks=$((sim_ticks + $(cpu_ticks "$p") - ${start[$p]})); done

for p in "${monitors[@]}"; do kill -TERM "$p"; done
for p in "${monitors[@]}"; do wait "$p" || true; done
sleep 1

published=0
received=0
worst=0
for i in $(seq 1 "$modules"); do
    n=$(sed -n 's/^mqtt: \([0-9]*\) readings.*/\1/p' "$dir/mon$i.err")
    r=$(grep -cx "trv572/set$i/state" "$dir/received" || true)
    published=$((published + n))
    received=$((received + r))
    [ $((n - r)) -le "$worst" ] || worst=$((n - r))
done
elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
awk -v m="$mon_ticks" -v s="$sim_ticks" -v clk="$clk" -v t="$elapsed" -v n="$modules" \
    -v p="$published" -v r="$received" -v w="$worst" 'BEGIN {
    printf "fleet: %d modules on TCP, one monitor --mqtt each, %.1f s measured\n", n, t
    printf "monitor CPU per module: %.3f %% of one core (target <= 0.5 %%)\n", 100 * m / clk / t / n
    printf "simulator CPU per module: %.3f %% of one core (not part of the target)\n", 100 * s / clk / t / n
    printf "readings published %d, received %d, lost %d (%.3f %%), worst module %d\n", p, r, p - r, p ? 100 * (p - r) / p : 0, w
}'
