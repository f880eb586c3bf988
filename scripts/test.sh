#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test.
# --sanitize builds and runs the unit tests with address and
# undefined-behaviour sanitizers instead, in a folder of its own; --tsan
# does the same with the thread sanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"

# Plug-in instances and interface tests want an X display.
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24")

# A sanitizer build of the unit tests in a folder of its own: folder, CMake
# option, then the runtime's options.
sanitized() {
    build="$root/$1"
    cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug "-D$2=ON"
    cmake --build "$build" --target qo_tests
    env "$3" "${run[@]}" "$build/tests/qo_tests"
}

case "${1:-}" in
    --sanitize) sanitized build-sanitize QO_SANITIZE UBSAN_OPTIONS=print_stacktrace=1; exit 0 ;;
    --tsan) sanitized build-tsan QO_TSAN TSAN_OPTIONS=second_deadlock_stack=1; exit 0 ;;
esac

build="$root/build-tests"
cmake -G Ninja -S "$root" -B "$build"
cmake --build "$build"
# Two tests at a time; those that share the X screen take turns.
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j2
