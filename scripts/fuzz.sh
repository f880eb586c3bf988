#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each one, by default for a minute:
#   scripts/fuzz.sh                    a minute each (what CI runs)
#   scripts/fuzz.sh --seconds 3600     longer runs
#   scripts/fuzz.sh --runs 10000000    a fixed number of inputs each
# New inputs that reach new code collect in build-fuzz/corpus/; the seeds in
# tests/fuzz/corpus/ stay as committed. A crash, a hang, too much memory or a
# broken invariant stops the run, keeps the input in build-fuzz/findings/ and
# fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

limit=(-max_total_time=60)
case "${1:-}" in
    --seconds) limit=(-max_total_time="$2") ;;
    --runs) limit=(-runs="$2") ;;
    "") ;;
    *) echo "usage: $0 [--seconds N | --runs N]" >&2; exit 2 ;;
esac

juce_dir=$(QO_FUZZ_TOOLS=1 bash "$root/scripts/setup.sh" | tail -n 1)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQO_FUZZ=ON -DQO_JUCE_DIR="$juce_dir"
cmake --build "$build" --target qo_fuzz_State qo_fuzz_PresetFile

for fuzzer in State PresetFile; do
    corpus="$build/corpus/$fuzzer"
    log="$build/fuzz-$fuzzer.log"
    mkdir -p "$corpus" "$build/findings"
    echo "fuzzing the ${fuzzer} reader (log: $log)"
    # Inputs up to 64 KiB, 5 s per input at most: a hang is a finding too.
    status=0
    "$build/tests/fuzz/qo_fuzz_$fuzzer" "$corpus" "$root/tests/fuzz/corpus/$fuzzer" \
        "${limit[@]}" -max_len=65536 -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$fuzzer-" >"$log" 2>&1 || status=$?
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs)" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "fuzz: the ${fuzzer} reader failed; the input is in $build/findings/" >&2
        exit 1
    fi
done
