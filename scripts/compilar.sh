#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks in ./build.
# ORVELA_JOBS sets the parallel jobs (all cores in CI, at most 6 otherwise, so
# several builds on one machine do not run it out of memory).
set -eo pipefail
# A CDPATH in the environment would make cd print the folder it found into
# the paths taken with $(cd ... && pwd).
unset CDPATH
raiz=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${ORVELA_JOBS:-}" ]; then jobs=$ORVELA_JOBS
elif [ -n "${CI:-}" ]; then jobs=$(nproc)
else jobs=$(( $(nproc) < 6 ? $(nproc) : 6 )); fi
cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$raiz/build" -j "$jobs"
