#!/usr/bin/env bash
# Sets the machine up, builds Quellor.vst3 and installs it into ~/.vst3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

juce_dir=$(bash "$root/scripts/setup.sh" | tail -n 1)
build="$root/build"

cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQO_JUCE_DIR="$juce_dir" -DQO_BUILD_TESTS=OFF
cmake --build "$build" --target Quellor_VST3
cmake --install "$build"
echo "Installed Quellor.vst3 into $(sed -n 's/^QO_VST3_INSTALL_DIR:PATH=//p' "$build/CMakeCache.txt")"
