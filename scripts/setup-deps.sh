#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when they are missing. Run as root.
set -euo pipefail

packages=(cmake g++ make pkg-config juce-modules-source libgtest-dev libbenchmark-dev
          libasound2-dev libfreetype-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
          libxext-dev libgl-dev fonts-dejavu-core ccache xvfb xauth
          libxtst6 clang libclang-rt-14-dev)

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"

# The XML parser that reads every outside document, linked into the plug-in: always the
# archive's newest (security-fixed) version.
bash "$(dirname "$0")/install-packages.sh" --newest libexpat1-dev
