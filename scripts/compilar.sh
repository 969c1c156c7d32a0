#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks in ./build.
set -eo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$raiz/build" -j "$(nproc)"
