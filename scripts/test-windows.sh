#!/usr/bin/env bash
# Builds the diagnostics and their tests for 64-bit Windows with mingw-w64 and
# runs them under Wine, in a Wine prefix made for this run and thrown away after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh" --windows >/dev/null

build="$root/build-windows"
cmake -G Ninja -S "$root" -B "$build" -DQO_DIAGNOSTICS_ONLY=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake"
cmake --build "$build"

wine_bin=/usr/lib/wine
run=$(mktemp -d "${TMPDIR:-/tmp}/qo-wine-XXXXXX")
# The home goes with the prefix, so Wine's links to the user's folders stay inside it.
export WINEPREFIX="$run/prefix" HOME="$run/home" WINEDEBUG=-all
# No Mono or Gecko to install, no menu entries to write.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
trap '"$wine_bin/wineserver" -k 2>/dev/null || true; rm -rf "$run"' EXIT

"$wine_bin/wine64" wineboot --init >/dev/null 2>&1
"$wine_bin/wineserver" -w
ctest --test-dir "$build" --output-on-failure
