#!/usr/bin/env bash
# Cross-builds Quellor for 64-bit Windows with mingw-w64 (folder
# build-windows/) and puts Quellor.vst3 and quellor-render.exe into
# build-windows/out/. JUCE runs its manifest helper under Wine during the
# build, in a Wine prefix of the build's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh" --windows
source "$root/scripts/wine.sh"

build="$root/build-windows"
qo_wine_prefix "$build/wine-prefix"
trap '"$wine_bin/wineserver" -k 2>/dev/null || true' EXIT

cmake -G Ninja -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake"
cmake --build "$build" --target Quellor_VST3 quellor-render

out="$build/out"
rm -rf "$out"
mkdir -p "$out"
cp -r "$build/plugins/quellor/Quellor_artefacts/RelWithDebInfo/VST3/Quellor.vst3" "$out/"
cp "$build/plugins/quellor/render/quellor-render.exe" "$out/"
# What a user installs goes without debug information (Windows' own debuggers
# cannot read it anyway); the build folder keeps it for addr2line.
x86_64-w64-mingw32-strip "$out/Quellor.vst3/Contents/x86_64-win/Quellor.vst3" "$out/quellor-render.exe"
echo "build-windows: $out/Quellor.vst3 and $out/quellor-render.exe"
