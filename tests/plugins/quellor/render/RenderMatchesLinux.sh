#!/usr/bin/env bash
# quellor-render.exe, run under Wine, writes the very file the Linux renderer
# of the same commit writes, in the input's format and in 32-bit float with
# the lookahead kept.
# Arguments: wine64, quellor-render.exe, the Linux quellor-render.
set -euo pipefail
wine=$1 windows=$2 linux=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/qo-render-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$linux" --make-demo "$work/demo.wav" >/dev/null
status=0
compare() {
    "$linux" "$work/demo.wav" -o "$work/linux.wav" --overwrite "$@" >/dev/null
    "$wine" "$windows" "Z:$work/demo.wav" -o "Z:$work/windows.wav" --overwrite "$@" >/dev/null
    cmp "$work/linux.wav" "$work/windows.wav" || { echo "the Windows renderer differs with: $*" >&2; status=1; }
}
compare --preset "Drums - Toms"
compare --threshold -30 --sc-hpf 150 --bits 32 --keep-latency
exit $status
