#!/usr/bin/env bash
# Starts trv572-sim and the tool with COM1 pointing at it; the module stops with the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
link="${XDG_RUNTIME_DIR:-/tmp}/trv572-sim-$$"
mkfifo "$link.ctl"
build/bin/trv572-sim --link "$link" "$@" < "$link.ctl" > /dev/null &
sim=$!
exec 3>"$link.ctl"   # keeps the module's control channel open while the tool runs
trap 'kill $sim 2>/dev/null; rm -f "$link.ctl"' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under xvfb-run (nothing will be visible)." >&2
    TRV572_PORTS="COM1=$link" xvfb-run -a build/bin/trv572
else
    TRV572_PORTS="COM1=$link" build/bin/trv572
fi
