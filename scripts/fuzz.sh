#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each one, by default for a minute:
#   scripts/fuzz.sh                    a minute each (what CI runs)
#   scripts/fuzz.sh --seconds 3600     longer runs
#   scripts/fuzz.sh --runs 10000000    a fixed number of inputs each
#   scripts/fuzz.sh --only PresetFile  one fuzzer (State or PresetFile)
# Any other argument starting with "-" goes to libFuzzer as it stands, after
# the defaults below, so it can replace them: -detect_leaks=0 makes the preset
# fuzzer about half again as fast, -max_len=4096 keeps a long run quick.
# New inputs that reach new code collect in build-sanitize/corpus/; the seeds in
# tests/fuzz/corpus/ stay as committed. A crash, a hang, too much memory or a
# broken invariant stops the run, keeps the input in build-sanitize/findings/ and
# fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: $0 [--seconds N | --runs N] [--only NAME] [-libfuzzer_flag=V ...]" >&2; exit 2; }

limit=(-max_total_time=60)
fuzzers=(State PresetFile)
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) limit=(-max_total_time="$2"); shift 2 ;;
        --runs) limit=(-runs="$2"); shift 2 ;;
        --only) fuzzers=("$2"); shift 2 ;;
        --*|[!-]*) usage ;;
        *) extra+=("$1"); shift ;;
    esac
done

# Every preset input is written and renamed into the fuzzer's throw-away home;
# on a RAM disk that costs no disk flush.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

# The sanitizer build's objects carry the fuzzers' coverage too.
bash "$root/scripts/configure-sanitize.sh"
build="$root/build-sanitize"
cmake --build "$build" --target qo_fuzz_State qo_fuzz_PresetFile

for fuzzer in "${fuzzers[@]}"; do
    corpus="$build/corpus/$fuzzer"
    log="$build/fuzz-$fuzzer.log"
    mkdir -p "$corpus" "$build/findings"
    echo "fuzzing the ${fuzzer} reader (log: $log)"
    # Inputs up to 64 KiB, 5 s per input at most: a hang is a finding too.
    status=0
    "$build/tests/fuzz/qo_fuzz_$fuzzer" "$corpus" "$root/tests/fuzz/corpus/$fuzzer" \
        -max_len=65536 -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$fuzzer-" \
        "${limit[@]}" ${extra[@]+"${extra[@]}"} >"$log" 2>&1 || status=$?
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs)" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "fuzz: the ${fuzzer} reader failed; the input is in $build/findings/" >&2
        exit 1
    fi
done
