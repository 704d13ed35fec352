#!/usr/bin/env bash
# Installs, builds and runs every test, in a few minutes on two cores: a build without
# debug information at -O1 (the tests run as fast as at -O3 and it compiles sooner), in
# unity batches with precompiled test headers, through ccache; the tests run four per core,
# since most of them wait on a line or a timer rather than compute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# ccache may keep objects compiled with the precompiled headers.
export CCACHE_SLOPPINESS=pch_defines,time_macros
bash scripts/configure-build.sh -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DTRV572_FAST_CLEAN_BUILD=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# One job more than cores: a core stays busy while a job waits on its files or a link.
cmake --build build -j"$((jobs + 1))"
# TRV572_BESIDE_TESTS: a command CI runs while the tests run (the package check), its output
# shown after theirs; either failing fails this script.
beside=""
if [ -n "${TRV572_BESIDE_TESTS:-}" ]; then
    bash -c "$TRV572_BESIDE_TESTS" >build/beside-tests.log 2>&1 &
    beside=$!
fi
status=0
ctest --test-dir build --output-on-failure -j"$((jobs * 4))" || status=$?
if [ -n "$beside" ]; then
    wait "$beside" || status=1
    cat build/beside-tests.log
fi
exit "$status"
