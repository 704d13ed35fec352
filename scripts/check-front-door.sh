#!/usr/bin/env bash
# The views (window, trv572ctl, MQTT, metrics) reach the module through the session's
# operations and signals only: none of them calls the session's link() or poll().
# Usage: check-front-door.sh SOURCE_DIR
set -euo pipefail
src=${1:?source directory}
if hits=$(grep -rnE '\b(link|poll)\(\)' "$src"/src/gui "$src"/src/cli "$src"/src/mqtt \
    "$src"/src/metrics --include='*.cpp' --include='*.h'); then
    echo "these views reach behind the session:" >&2
    echo "$hits" >&2
    exit 1
fi
echo "every view goes through the session"
