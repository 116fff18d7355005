#!/usr/bin/env bash
# Builds the plug-in (Release) and installs Brackenvox.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBRACKENVOX_BUILD_TESTS=OFF -DBRACKENVOX_BUILD_BENCH=OFF
cmake --build build/release --target Brackenvox_VST3 --parallel "$(nproc)"

bundle=build/release/Brackenvox_artefacts/Release/VST3/Brackenvox.vst3
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Brackenvox.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Brackenvox.vst3"
