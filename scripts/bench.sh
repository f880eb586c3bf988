#!/usr/bin/env bash
# Builds what ships (Release) and times the gate on bursts with noise between
# them at 48 kHz: the gain computation alone and the processor through its
# whole frame (qo_bench), the built bundle through JUCE's VST3 hosting
# (qo_host_bench), and in each of the two runs the plain per-sample reference.
# Prints the medians of five repetitions: ns per frame, times real time, and
# how many times faster than the reference of the same run; the keyed cases
# (the detector hearing a mono or stereo key) against the same case without
# the key; then a project of
# 100 gates in one process, without a host and hosted: ns per frame of one
# gate, and the heap each takes once prepared (ours, and JUCE's hosting and
# plug-in client as the difference). Extra arguments go to both programs, e.g.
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
# The project cases run on their own: a CSV's columns are those of its first case.
for part in "qo_bench cases ^(gainComputer|processBlock|keyedGainComputer|keyedProcessBlock|reference)/" "qo_host_bench cases ^(hostedBundle|reference)/" \
            "qo_bench project ^project/" "qo_host_bench project ^hostedProject/"; do
    read -r program kind filter <<<"$part"
    "${run[@]}" "$build/bench/$program" --benchmark_filter="$filter" \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv "$@" \
        2>"$results/$program-$kind.log" >"$results/$program-$kind.csv" || { cat "$results/$program-$kind.log" >&2; exit 1; }
done

# Google Benchmark's CSV: the counters are the last columns, named in the header.
awk -F, '
    FNR == 1 { run++; delete column; for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[$i] = i }; next }
    $1 !~ /_median"?$/ { next }
    {
        name = $1; gsub(/"|_median/, "", name)
        kind = substr(name, 1, index(name, "/") - 1); key = substr(name, index(name, "/") + 1)
        ns[run, kind, key] = $column["ns_per_frame"]; rt[run, kind, key] = $column["x_realtime"]
        # Runs 1 and 3 are qo_bench, 2 and 4 the hosted program.
        if ("KiB_per_instance" in column) kib[run, kind] = $column["KiB_per_instance"]
        if (kind ~ /[pP]roject$/) { projectKey = key; next }
        if (kind ~ /^keyed/) { if (!(key in keyedSeen)) { keyedSeen[key] = 1; keyed[++keyedCount] = key }; next }
        if (!(key in seen)) { seen[key] = 1; keys[++count] = key }
    }
    function ratio(reference, measured) { return measured > 0 ? reference / measured : 0 }
    END {
        printf "%-34s %9s   %10s %9s %7s   %10s %9s %7s   %10s\n", "case", "gain ns", "gate ns", "x rt", "x ref", "hosted ns", "x rt", "x ref", "ref ns"
        for (i = 1; i <= count; i++) {
            k = keys[i]
            printf "%-34s %9.2f   %10.2f %9.0f %7.2f   %10.2f %9.0f %7.2f   %10.2f\n", k, ns[1, "gainComputer", k],
                ns[1, "processBlock", k], rt[1, "processBlock", k], ratio(ns[1, "reference", k], ns[1, "processBlock", k]),
                ns[2, "hostedBundle", k], rt[2, "hostedBundle", k], ratio(ns[2, "reference", k], ns[2, "hostedBundle", k]),
                ns[1, "reference", k]
        }
        printf "\n%-42s %9s %7s   %10s %7s   (x input: the time of the same case without the key)\n", "keyed case", "gain ns", "x input", "gate ns", "x input"
        for (i = 1; i <= keyedCount; i++) {
            k = keyed[i]; input = k; sub(/\/key:[0-9]+$/, "", input)
            printf "%-42s %9.2f %7.2f   %10.2f %7.2f\n", k, ns[1, "keyedGainComputer", k], ratio(ns[1, "keyedGainComputer", k], ns[1, "gainComputer", input]),
                ns[1, "keyedProcessBlock", k], ratio(ns[1, "keyedProcessBlock", k], ns[1, "processBlock", input])
        }
        k = projectKey
        printf "\n100 gates in one process (%s):\n", k
        printf "  ns per frame of one gate: %.2f without a host (one alone: %.2f), %.2f hosted (one alone: %.2f)\n",
            ns[3, "project", k], ns[1, "processBlock", k], ns[4, "hostedProject", k], ns[2, "hostedBundle", k]
        printf "  KiB per gate once prepared: %.0f ours, %.0f hosted, so %.0f of JUCE\x27s hosting and plug-in client\n",
            kib[3, "project"], kib[4, "hostedProject"], kib[4, "hostedProject"] - kib[3, "project"]
    }' "$results/qo_bench-cases.csv" "$results/qo_host_bench-cases.csv" "$results/qo_bench-project.csv" "$results/qo_host_bench-project.csv"
