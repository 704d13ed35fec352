#!/usr/bin/env bash
# Fleet benchmark: N virtual modules on TCP (default 20), one trv572ctl monitor --mqtt per
# module, a local mosquitto broker on a loopback port and one subscriber, for SECONDS
# (default 60). Prints the CPU of each monitor as a share of one core, and every module's
# readings published against those received (loss), e.g.
#   bash bench/fleet_bench.sh [build-dir] [modules] [seconds] [bridge]
# With "bridge" the monitors publish to a site broker that bridges them with
# packaging/mosquitto/trv572-bridge.conf.example (TLS, a login) to a central broker, where the
# subscriber counts them: readings per second end to end, loss, and the brokers' CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
modules="${2:-20}"
seconds="${3:-60}"
mode="${4:-direct}"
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

# Starts mosquitto with the config in $1 ("listener PORT" filled in with a free loopback port) and sets $port and $broker. A port taken is said by the broker, and
# another is tried.
start_broker() {
    local conf="$1"
    for attempt in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 30000))
        sed "s/^listener PORT /listener $port /" "$conf.in" > "$conf"
        mosquitto -c "$conf" > "$conf.log" 2>&1 &
        broker=$!
        for _ in $(seq 50); do
            mosquitto_pub -h 127.0.0.1 -p "$port" -t trv572-bench/probe -m x 2>/dev/null && return 0
            kill -0 $broker 2>/dev/null || break
            sleep 0.1
        done
        kill $broker 2>/dev/null || true
    done
    echo "no broker could start: $(cat "$conf.log")" >&2
    exit 1
}
as_root=""
[ "$(id -u)" -ne 0 ] || as_root="user root"

if [ "$mode" = bridge ]; then
    # The centre: plain loopback for the subscriber, TLS with a login for the site's bridge.
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/central.key" -out "$dir/central.crt" \
        -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1
    mosquitto_passwd -c -b "$dir/central.passwords" north bench-secret
    tls_port=$((20000 + RANDOM % 30000))
    mkdir -p "$dir/central.db" "$dir/site.db"
    printf '%s\n' 'per_listener_settings true' 'listener PORT 127.0.0.1' 'allow_anonymous true' \
        'persistence true' \
        "persistence_location $dir/central.db/" "$as_root" \
        "listener $tls_port 127.0.0.1" "certfile $dir/central.crt" "keyfile $dir/central.key" \
        'allow_anonymous false' "password_file $dir/central.passwords" > "$dir/central.conf.in"
    start_broker "$dir/central.conf"
    central_port=$port
    central=$broker
    pids+=($central)
    { printf '%s\n' 'listener PORT 127.0.0.1' 'allow_anonymous true' \
        "persistence_location $dir/site.db/" "$as_root"
      sed -e "s|central.example.net:8883|127.0.0.1:$tls_port|" \
          -e "s|/etc/mosquitto/ca_certificates/central-ca.crt|$dir/central.crt|" \
          -e 's|PASSWORD-OF-SITE|bench-secret|' -e 's|SITE|north|g' \
          packaging/mosquitto/trv572-bridge.conf.example; } > "$dir/site.conf.in"
    start_broker "$dir/site.conf"
    site=$broker
    pids+=($site)
    sub_port=$central_port
else
    printf '%s\n' 'listener PORT 127.0.0.1' 'allow_anonymous true' 'persistence false' \
        "$as_root" > "$dir/broker.conf.in"
    start_broker "$dir/broker.conf"
    pids+=($broker)
    sub_port=$port
fi
mosquitto_sub -h 127.0.0.1 -p "$sub_port" -q 1 -t 'trv572/+/state' -F '%t' > "$dir/received" &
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
brokers=()
[ "$mode" != bridge ] || brokers=("$site" "$central")
for p in "${monitors[@]}" "${sims[@]}" "${brokers[@]}"; do start[$p]=$(cpu_ticks "$p"); done
t0=$(date +%s.%N)
r0=$(wc -l < "$dir/received")
sleep "$seconds"
t1=$(date +%s.%N)
r1=$(wc -l < "$dir/received")
mon_ticks=0
sim_ticks=0
for p in "${monitors[@]}"; do mon_ticks=$((mon_ticks + $(cpu_ticks "$p") - ${start[$p]})); done
for p in "${sims[@]}"; do sim_ticks=$((sim_ticks + $(cpu_ticks "$p") - ${start[$p]})); done
site_ticks=0
central_ticks=0
if [ "$mode" = bridge ]; then
    site_ticks=$(($(cpu_ticks "$site") - ${start[$site]}))
    central_ticks=$(($(cpu_ticks "$central") - ${start[$central]}))
fi

for p in "${monitors[@]}"; do kill -TERM "$p"; done
for p in "${monitors[@]}"; do wait "$p" || true; done
# What the bridge still carries reaches the centre.
sleep 3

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
    -v p="$published" -v r="$received" -v w="$worst" -v mode="$mode" \
    -v sb="$site_ticks" -v cb="$central_ticks" -v rw=$((r1 - r0)) 'BEGIN {
    printf "fleet: %d modules on TCP, one monitor --mqtt each, %.1f s measured\n", n, t
    printf "monitor CPU per module: %.3f %% of one core (target <= 0.5 %%)\n", 100 * m / clk / t / n
    printf "simulator CPU per module: %.3f %% of one core (not part of the target)\n", 100 * s / clk / t / n
    printf "readings published %d, received %d, lost %d (%.3f %%), worst module %d\n", p, r, p - r, p ? 100 * (p - r) / p : 0, w
    if (mode == "bridge") {
        printf "through a site broker bridged over TLS to a central broker: %.1f readings/s end to end\n", rw / t
        printf "site broker with the bridge CPU: %.2f %% of one core; central broker: %.2f %%\n", 100 * sb / clk / t, 100 * cb / clk / t
    }
}'
