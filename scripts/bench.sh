#!/usr/bin/env bash
# Builds what ships (Release) and times the gate on bursts with noise between
# them at 48 kHz: the processor through its whole frame (qo_bench), the built
# bundle through JUCE's VST3 hosting (qo_host_bench), and in each of the two
# runs the plain per-sample reference. Prints the medians of five repetitions:
# ns per frame, times real time, and how many times faster than the reference
# of the same run. Extra arguments go to both programs, e.g.
#   bash scripts/bench.sh --benchmark_filter=block:512
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
build="$root/build-bench"
mkdir -p "$build"
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 1; }
# Only what the compiler says, no progress lines, so the table stays readable.
cmake --build "$build" --target qo_bench qo_host_bench -- --quiet >&2

run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a)

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for program in qo_bench qo_host_bench; do
    "${run[@]}" "$build/bench/$program" --benchmark_filter='^(processBlock|hostedBundle|reference)/' \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv "$@" \
        2>"$results/$program.log" >"$results/$program.csv" || { cat "$results/$program.log" >&2; exit 1; }
done

# Google Benchmark's CSV: the counters are the last columns, named in the header.
awk -F, '
    FNR == 1 { run++; for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[$i] = i }; next }
    $1 !~ /_median"?$/ { next }
    {
        name = $1; gsub(/"|_median/, "", name)
        kind = substr(name, 1, index(name, "/") - 1); key = substr(name, index(name, "/") + 1)
        ns[run, kind, key] = $column["ns_per_frame"]; rt[run, kind, key] = $column["x_realtime"]
        if (!(key in seen)) { seen[key] = 1; keys[++count] = key }
    }
    function ratio(reference, measured) { return measured > 0 ? reference / measured : 0 }
    END {
        printf "%-34s %10s %9s %7s   %10s %9s %7s   %10s\n", "case", "gate ns", "x rt", "x ref", "hosted ns", "x rt", "x ref", "ref ns"
        for (i = 1; i <= count; i++) {
            k = keys[i]
            printf "%-34s %10.2f %9.0f %7.2f   %10.2f %9.0f %7.2f   %10.2f\n", k,
                ns[1, "processBlock", k], rt[1, "processBlock", k], ratio(ns[1, "reference", k], ns[1, "processBlock", k]),
                ns[2, "hostedBundle", k], rt[2, "hostedBundle", k], ratio(ns[2, "reference", k], ns[2, "hostedBundle", k]),
                ns[1, "reference", k]
        }
    }' "$results/qo_bench.csv" "$results/qo_host_bench.csv"
