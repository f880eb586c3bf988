#!/usr/bin/env bash
# Configures build-sanitize/: clang with the address and undefined-behaviour
# sanitizers, where the unit tests (scripts/test.sh --sanitize) and the
# fuzzers (scripts/fuzz.sh) share one compile of everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh" --fuzz
cmake -G Ninja -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DQO_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
