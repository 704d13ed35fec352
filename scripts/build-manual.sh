#!/bin/bash
# Builds the HTML manual: copies the pages of doc/manual and takes every screenshot from the
# real windows, in both languages, under a virtual X server (or Qt's offscreen platform
# where xvfb-run is missing).
#   scripts/build-manual.sh [SHOTS_PROGRAM [OUTDIR]]   (default build/bin/trv572-manual-shots, build/manual)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
shots=${1:-$here/build/bin/trv572-manual-shots}
out=${2:-$here/build/manual}
if [ ! -x "$shots" ]; then
    echo "build-manual.sh: $shots not found: cmake --build build --target trv572-manual-shots" >&2
    exit 1
fi
# Pages and screenshots of a former build must not outlive the sources that made them.
mkdir -p "$out"
rm -rf "$out/en" "$out/zh" "$out/.built"
rm -f "$out"/*.html "$out"/*.css
cp "$here"/doc/manual/*.html "$here"/doc/manual/*.css "$out"/
for lang in en zh; do
    mkdir -p "$out/$lang"
    cp "$here"/doc/manual/$lang/*.html "$out/$lang"/
done
# The shots need no configuration of the user running the build.
export XDG_CONFIG_HOME="$out/.shots-config" XDG_DATA_HOME="$out/.shots-data"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$out/.shots-runtime"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
fi
# The two languages at once: each waits mostly on the virtual module's ticks. Each keeps its
# remembered settings apart.
# Each is waited for by its pid: "wait -n" answers 127 for a child that ended before it was
# called, and the two end at nearly the same moment.
both='pids=()
    for lang in en zh; do
        XDG_CONFIG_HOME="$XDG_CONFIG_HOME/$lang" "$0" "$1" --lang "$lang" >/dev/null &
        pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    exit $status'
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$both" "$shots" "$out"
else
    QT_QPA_PLATFORM=offscreen bash -c "$both" "$shots" "$out"
fi
rm -rf "$out/.shots-config" "$out/.shots-data" "$out/.shots-runtime"
echo "manual: $out/index.html"
