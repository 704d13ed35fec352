#!/usr/bin/env bash
# The line under stress, against trv572-sim with line pacing on (no module latency), each as
# a ratio to its bound (at most 1.00 passes):
#   - a TCP peer that streams (trv572-hostile-peer): `trv572ctl version`, whole process, within
#     the reply time-out + 1 s and under 50 MB resident, with and without ?latency=;
#   - a full verified write (`write-config --verify`) through trv572-delay-proxy adding 400 ms
#     to the round trip, no ?latency=: within 1.1 x (wire time + exchanges x round trip), the
#     exchanges and their bytes counted in the trace of the same write straight to the module;
#   - N = 1, 3, 6 modules on one paced line (`trv572-sim --modules`, `monitor --address LIST`):
#     the busy time of a polling round within 1.05 x N x one module's wire time per round.
#     Skipped, with a note, while the simulator or the monitor takes one module only.
#   bash bench/line_bench.sh BUILD_DIR     (bench/run.sh builds the programs and calls it)
set -euo pipefail
build=${1:?usage: line_bench.sh BUILD_DIR}
bin=$build/bin
dir=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
status=0
export TRV572_PORTS= # nothing of this machine's own ports

# Starts a program in the background; once it prints its "ready ..." line, that line is in
# $ready.
start() {
    local name=$1
    shift
    "$@" < /dev/null > "$dir/$name.out" 2> "$dir/$name.err" &
    local pid=$!
    pids+=($pid)
    until grep -q '^ready' "$dir/$name.out" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || { echo "$name did not start: $(cat "$dir/$name.err")" >&2; exit 1; }
        sleep 0.05
    done
    ready=$(grep -m1 '^ready' "$dir/$name.out")
}

# Runs a command under /usr/bin/time -v, killed after LIMIT seconds and, with CAP_KB set,
# refused address space past CAP_KB; sets took (s), rss (MB) and code.
timed() {
    local limit=$1
    shift
    code=0
    (
        [[ -n ${CAP_KB:-} ]] && ulimit -v "$CAP_KB"
        exec /usr/bin/time -v -o "$dir/time" timeout --foreground -s KILL "$limit" "$@"
    ) > "$dir/cmd.out" 2> "$dir/cmd.err" || code=$?
    took=$(awk -F': ' '/Elapsed \(wall clock\)/ {
        n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$dir/time")
    rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$dir/time")
}

# Bytes and exchanges of a traffic trace: "exchanges bytes" (TX and RX lines).
trace_totals() {
    awk '$3 == "TX" { n++; b += NF - 3 } $3 == "RX" { b += NF - 3 } END { print n + 0, b + 0 }' "$1"
}

row() { # work, base s, took s, ratio, target, note
    printf '%-46s %8s %8s %6s %7s  %s\n' "$@"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

row work "base s" "took s" ratio target ""

# --- a peer that streams ---------------------------------------------------------------
for behaviour in stream flood; do
    start "peer-$behaviour" "$bin/trv572-hostile-peer" --listen 0 --behaviour "$behaviour"
    port=${ready#ready }
    for latency in 0 10000; do
        url="tcp://127.0.0.1:$port"
        label="version, $behaviour peer"
        if [[ $latency -gt 0 ]]; then
            url="$url?latency=$latency"
            label="$label, ?latency=$latency"
        fi
        # The read time-out and its allowance, and one second to start and end the process.
        base=$(awk -v l="$latency" 'BEGIN { print (1000 + l) / 1000 + 1 }')
        # A link that keeps every byte would take gigabytes: it is stopped at 1 GiB.
        CAP_KB=1048576 timed $((${base%.*} + 5)) "$bin/trv572ctl" --port "$url" version
        r=$(ratio "$took" "$base")
        note="peak $rss MB (bound 50 MB), exit $code"
        [[ $code -eq 137 ]] && note="$note, KILLED at the time limit"
        grep -q "bad_alloc\|out of memory" "$dir/cmd.err" && note="$note, stopped at 1 GiB"
        if ! le "$r" 1 || ! le "$rss" 50; then
            note="$note  ABOVE TARGET"
            status=1
        fi
        row "$label" "$base" "$took" "$r" "1.00" "$note"
    done
done

# --- a full verified write through a gateway 400 ms away -------------------------------
start sim "$bin/trv572-sim" --link "$dir/tty" --latency 0 --tcp 0
simurl=${ready##* }
simport=${simurl##*:}
"$bin/trv572ctl" --port "$simurl" --quiet read-config -o "$dir/plant.Qcf"
timed 300 "$bin/trv572ctl" --port "$simurl" --quiet --trace "$dir/direct.trace" \
    write-config --verify "$dir/plant.Qcf"
read -r exchanges bytes < <(trace_totals "$dir/direct.trace")
wire=$(awk -v b="$bytes" 'BEGIN { printf "%.3f", b * 11 / 9600 }')
note="$exchanges exchanges, $bytes bytes on the wire, exit $code"
row "verified write, straight to the module" "$wire" "$took" "$(ratio "$took" "$wire")" "" "$note"
roundtrip=400
start proxy "$bin/trv572-delay-proxy" --listen 0 --to "127.0.0.1:$simport" --delay "$roundtrip"
proxyport=${ready#ready }
base=$(awk -v w="$wire" -v n="$exchanges" -v rt="$roundtrip" 'BEGIN { printf "%.3f", w + n * rt / 1000 }')
timed $((${base%.*} * 2 + 30)) "$bin/trv572ctl" --port "tcp://127.0.0.1:$proxyport" --quiet \
    write-config --verify "$dir/plant.Qcf"
r=$(ratio "$took" "$base")
note="exit $code"
[[ $code -ne 0 ]] && note="$note: $(tail -n1 "$dir/cmd.err")  FAILED" && status=1
le "$r" 1.1 || { note="$note  ABOVE TARGET"; status=1; }
row "verified write, +${roundtrip} ms round trip" "$base" "$took" "$r" "1.10" "$note"

# --- N modules on one paced line -------------------------------------------------------
# A round: from its first request to its last outcome; a new one begins when the first
# address is asked again after another (or, one module, after a pause between ticks).
rounds() {
    awk -v first="$1" '
    function ms(t,  a) { split(t, a, ":"); return (a[1] * 3600 + a[2] * 60 + a[3]) * 1000 }
    function hex(h,  v, i) { v = 0; for (i = 1; i <= length(h); i++)
        v = v * 16 + index("0123456789ABCDEF", toupper(substr(h, i, 1))) - 1; return v }
    $3 == "TX" { t = ms($2); a = hex($4)
        if (n == 0 || (a == first && (prev != first || t - last > 300))) { n++; start[n] = t }
        prev = a; bytes[n] += NF - 3 }
    $3 == "RX" { bytes[n] += NF - 3 }
    $3 == "==" { last = ms($2); end[n] = last }
    END { for (i = 2; i <= n; i++) print end[i] - start[i], bytes[i] }' "$2"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

has_modules=
sim_help=$("$bin/trv572-sim" --help 2>&1 || true)
[[ $sim_help == *--modules* ]] && has_modules=1
wire1=
for n in 1 3 6; do
    list=$(seq -s, 1 "$n")
    if [[ $n -gt 1 && -z $wire1 ]]; then
        row "polling $n modules on one line" "" "" "" "1.05" "skipped: no one-module figure"
        continue
    fi
    if [[ $n -gt 1 && -z $has_modules ]]; then
        row "polling $n modules on one line" "" "" "" "1.05" \
            "skipped: trv572-sim has no --modules yet"
        continue
    fi
    modules=()
    [[ $n -gt 1 ]] && modules=(--modules "$list")
    start "line$n" "$bin/trv572-sim" --link "$dir/line$n" --latency 0 "${modules[@]}"
    line=$dir/line$n
    code=0
    "$bin/trv572ctl" --port "$line" --address "$list" --quiet --trace "$dir/poll$n.trace" \
        monitor --format json --count 5 > /dev/null 2> "$dir/poll$n.err" || code=$?
    if [[ $code -ne 0 ]]; then
        if [[ $n -gt 1 ]]; then
            row "polling $n modules on one line" "" "" "" "1.05" \
                "skipped: monitor takes no address list yet ($(head -c 80 "$dir/poll$n.err"))"
        else
            row "polling 1 module" "" "" "" "" "FAILED: $(head -c 80 "$dir/poll$n.err")"
            status=1
        fi
        continue
    fi
    busy=$(rounds 1 "$dir/poll$n.trace" | awk '{ print $1 }' | median)
    if [[ $n -eq 1 ]]; then
        wire1=$(rounds 1 "$dir/poll$n.trace" | awk '{ print $2 }' | median |
            awk '{ printf "%.4f", $1 * 11 / 9600 }')
    fi
    base=$(awk -v w="$wire1" -v n="$n" 'BEGIN { printf "%.3f", n * w }')
    took=$(awk -v b="$busy" 'BEGIN { printf "%.3f", b / 1000 }')
    r=$(ratio "$took" "$base")
    note="median of the rounds after the first"
    le "$r" 1.05 || { note="$note  ABOVE TARGET"; status=1; }
    row "polling $n module(s), busy time a round" "$base" "$took" "$r" "1.05" "$note"
done
exit $status
