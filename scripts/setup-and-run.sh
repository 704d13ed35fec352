#!/usr/bin/env bash
# Installs, builds, starts the virtual module and the tool connected to it as COM1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
# A new build directory is made for Ninja, which checks a built tree in a fraction of a
# second (packaging checks it again); an existing one keeps its generator.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
exec bash scripts/run-with-sim.sh
