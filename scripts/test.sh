#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test.
# --sanitize builds and runs the unit tests with address and
# undefined-behaviour sanitizers instead, in a folder of its own; --tsan
# does the same with the thread sanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

juce_dir=$(bash "$root/scripts/setup.sh" | tail -n 1)

# Plug-in instances and interface tests want an X display.
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24")

if [ "${1:-}" = "--sanitize" ]; then
    build="$root/build-sanitize"
    cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQO_SANITIZE=ON -DQO_JUCE_DIR="$juce_dir"
    cmake --build "$build" --target qo_tests
    UBSAN_OPTIONS=print_stacktrace=1 "${run[@]}" "$build/tests/qo_tests"
    exit 0
fi

if [ "${1:-}" = "--tsan" ]; then
    build="$root/build-tsan"
    cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQO_TSAN=ON -DQO_JUCE_DIR="$juce_dir"
    cmake --build "$build" --target qo_tests
    TSAN_OPTIONS=second_deadlock_stack=1 "${run[@]}" "$build/tests/qo_tests"
    exit 0
fi

build="$root/build-tests"
cmake -G Ninja -S "$root" -B "$build" -DQO_JUCE_DIR="$juce_dir"
cmake --build "$build"
"${run[@]}" ctest --test-dir "$build" --output-on-failure
