#!/usr/bin/env bash
# Configures build/ with the options given. A new build directory is made for Ninja, which
# checks a built tree in a fraction of a second (packaging checks it again); an existing one
# keeps the generator it was made with.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
exec cmake -S . -B build "${generator[@]}" "$@"
