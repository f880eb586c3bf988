#!/usr/bin/env bash
# Builds Quellor and its Windows tests for 64-bit Windows with mingw-w64
# (folder build-windows/) and runs them under Wine, in a Wine prefix made for
# this run and thrown away after: the diagnostics on their own, the bundle in
# a host program of ours, and quellor-render.exe. The bundle's output and
# state and the renderer's files are compared with the Linux build's
# (build-tests/), whose part of the comparison runs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh" --windows

run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24")

linux="$root/build-tests"
cmake -G Ninja -S "$root" -B "$linux" >/dev/null
cmake --build "$linux" --target qo_host_tests quellor-render
"${run[@]}" "$linux/tests/qo_host_tests" --gtest_filter='*LeavesItsStateAndOutputForTheWindowsBuild'

# The bundle and the renderer as a user gets them, then the tests around them.
bash "$root/scripts/build-windows.sh"
build="$root/build-windows"
# A user's machine has no mingw runtime: what we ship imports Windows' own DLLs only.
for shipped in "$build/out/Quellor.vst3/Contents/x86_64-win/Quellor.vst3" "$build/out/quellor-render.exe"; do
    if x86_64-w64-mingw32-objdump -p "$shipped" | sed -n 's/^\tDLL Name: //p' | grep -i -E '^lib'; then
        echo "test-windows: $shipped imports the DLLs above, which Windows does not have" >&2
        exit 1
    fi
done
source "$root/scripts/wine.sh"
# The build runs JUCE's manifest helper under Wine in a prefix of its own.
qo_wine_prefix "$build/wine-prefix"
cmake --build "$build"
"$wine_bin/wineserver" -k 2>/dev/null || true

qo_throwaway_wine qo-wine
"${run[@]}" ctest --test-dir "$build" --output-on-failure
