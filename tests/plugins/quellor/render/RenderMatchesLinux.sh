#!/usr/bin/env bash
# quellor-render.exe, run under Wine, writes the very file the Linux renderer
# of the same commit writes, in the input's format and in 32-bit float with
# the lookahead kept, keyed by another file and listening to it.
# Arguments: wine64, quellor-render.exe, the Linux quellor-render.
set -euo pipefail
wine=$1 windows=$2 linux=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/qo-render-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$linux" --make-demo "$work/demo.wav" >/dev/null
# A key unlike the input: only the demo's loudest hits, 1.5 ms late.
"$linux" "$work/demo.wav" -o "$work/key.wav" --threshold -10 --hold 0 --release 20 --keep-latency >/dev/null
status=0
# Arguments starting with @ name files in $work.
compare() {
    local linuxArgs=() windowsArgs=()
    for arg in "$@"; do
        case $arg in
            @*) linuxArgs+=("$work/${arg#@}") windowsArgs+=("Z:$work/${arg#@}") ;;
            *) linuxArgs+=("$arg") windowsArgs+=("$arg") ;;
        esac
    done
    "$linux" "$work/demo.wav" -o "$work/linux.wav" --overwrite "${linuxArgs[@]}" >/dev/null
    "$wine" "$windows" "Z:$work/demo.wav" -o "Z:$work/windows.wav" --overwrite "${windowsArgs[@]}" >/dev/null
    cmp "$work/linux.wav" "$work/windows.wav" || { echo "the Windows renderer differs with: $*" >&2; status=1; }
}
compare --preset "Drums - Toms"
compare --threshold -30 --sc-hpf 150 --bits 32 --keep-latency
compare --key @key.wav --threshold -20 --sc-hpf 100 --sc-lpf 4k --bits 32
compare --key @key.wav --listen --sc-hpf 200 --sc-lpf 2k --bits 32
exit $status
