#!/usr/bin/env bash
# Builds and starts the back office (./run.sh) or the till (./run.sh tillory).
# The program folder is build/bin: a first start creates data/tzb.db there.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_TESTS=ON -DQW_BUILD_BENCH=ON >/dev/null
prog=Quarrow
[ "${1:-}" = "tillory" ] && prog=Tillory
cmake --build build --target "$prog"
exec build/bin/"$prog"
