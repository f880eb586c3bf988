#!/usr/bin/env bash
# Builds what ships in build/ (Release): the VST3, LV2 and standalone Quellor
# and quellor-render, which scripts/build.sh installs and scripts/package.sh
# packages. Expects scripts/setup.sh to have run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
mkdir -p "$build"

echo "Configuring (details in build/configure.log)"
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_TESTS=OFF \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target Quellor_VST3 Quellor_LV2 Quellor_Standalone quellor-render
