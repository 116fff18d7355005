#!/usr/bin/env bash
# Configures a MinGW-w64 cross build of the project for Windows x86-64 (Release).
#   scripts/configure-windows.sh <build folder> <prefix of the MinGW libraries> [cmake options]
# Find the prefix with scripts/setup-windows-deps.sh. The Linux juceaide of Debian's JUCE runs
# on the build machine as in a native build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1 deps=$2
shift 2
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW-w64.cmake" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DBRACKENVOX_MINGW_DEPS="$deps" \
    -DBRACKENVOX_BUILD_BENCH=OFF "$@"
