#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test.
# --sanitize builds (with clang) and runs the unit tests with the address and
# undefined-behaviour sanitizers instead, in a folder of its own; --tsan
# does the same with the thread sanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"

# Plug-in instances and interface tests want an X display.
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24")

# The unit tests under sanitizers, in a folder of their own: with address
# and undefined-behaviour checks (shared with the fuzzers), or with the
# thread sanitizer.
case "${1:-}" in
    --sanitize)
        bash "$root/scripts/configure-sanitize.sh"
        cmake --build "$root/build-sanitize" --target qo_tests
        UBSAN_OPTIONS=print_stacktrace=1 "${run[@]}" "$root/build-sanitize/tests/qo_tests"
        exit 0 ;;
    --tsan)
        cmake -G Ninja -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DQO_TSAN=ON
        cmake --build "$root/build-tsan" --target qo_tests
        TSAN_OPTIONS=second_deadlock_stack=1 "${run[@]}" "$root/build-tsan/tests/qo_tests"
        exit 0 ;;
esac

build="$root/build-tests"
cmake -G Ninja -S "$root" -B "$build"
cmake --build "$build"
# Two tests at a time; those that share the X screen take turns.
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j2
