#!/usr/bin/env bash
# Installs, builds, starts the virtual module and the tool connected to it as COM1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
bash scripts/configure-build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
exec bash scripts/run-with-sim.sh
