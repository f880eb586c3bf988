#!/usr/bin/env bash
# Paints every widget of the interface in its states, at pixel scales 1 and 2,
# into labelled PNG sheets: bash scripts/gallery.sh [output folder]
# (default build-tests/gallery/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-tests/gallery}")

bash "$root/scripts/setup.sh"

# Hover and text editing want a real window, so an X display.
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24")

build="$root/build-tests"
cmake -G Ninja -S "$root" -B "$build"
cmake --build "$build" --target qo_gallery
"${run[@]}" "$build/tests/qo_gallery" "$out"
