#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 module (Release) on Debian 12 with MinGW-w64, installing
# what it needs first (run as root). The bundle lands in
#   build/windows/Brackenvox_artefacts/Release/VST3/Brackenvox.vst3
# with the DLL at Contents/x86_64-win/Brackenvox.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
deps=$(bash scripts/setup-windows-deps.sh)

bash scripts/configure-windows.sh build/windows "$deps" -DBRACKENVOX_BUILD_TESTS=OFF
cmake --build build/windows --target Brackenvox_VST3 --parallel "${BRACKENVOX_JOBS:-$(nproc)}"

bundle=build/windows/Brackenvox_artefacts/Release/VST3/Brackenvox.vst3
bash scripts/check-windows-module.sh "$bundle/Contents/x86_64-win/Brackenvox.vst3"
echo "Built $bundle"
