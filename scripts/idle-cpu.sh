#!/usr/bin/env bash
# What the LV2 plug-in costs with no window open, in a real host: jalv on
# jackd2's dummy driver (48 kHz, 512 frames), fed 60 ms beeps every 500 ms.
# Prints the jalv process's share of one core over SECONDS, for Quellor and,
# in turn with it, for a plug-in that does next to nothing (LV2's example
# amplifier), ROUNDS times each. Measures the bundle of BUILD (default
# build-tests), building it first. With --open, jalv.gtk3 shows each
# plug-in's window on a virtual X screen (Xvfb): Quellor's own editor, the
# amplifier's generic sliders. For measurements only: installs jalv, jackd2,
# lv2-examples and xvfb from Debian when they are missing.
#   bash scripts/idle-cpu.sh [--open] [BUILD] [SECONDS] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
open=false
if [ "${1:-}" = --open ]; then
    open=true
    shift
fi
build=$(cd "$root" && realpath -m "${1:-build-tests}")
seconds=${2:-20}
rounds=${3:-3}

missing=()
for p in jalv jackd2 lv2-examples xvfb; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake --build "$build" --target Quellor_LV2 >/dev/null
bundles=$(find "$build/plugins/quellor" -path '*/LV2/Quellor.lv2' -type d | head -n 1)
[ -n "$bundles" ] || { echo "idle-cpu: no Quellor.lv2 in $build" >&2; exit 1; }

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="qo-idle-$$" JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$(dirname "$bundles"):/usr/lib/lv2"
# The plug-in's user files go to a throw-away folder.
export XDG_CONFIG_HOME="$work/config" HOME="$work"
pids=()
cleanup() {
    # Last started first, each given time to go: a jackd killed outright
    # leaves its entry in JACK's registry, and after a few such runs no
    # server starts on the machine ("Too many servers already active").
    # jack_metro can ignore the polite signal, so it gets the hard one.
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill "${pids[i]}" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "${pids[i]}" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "${pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if $open; then
    # A display number no other run is likely to hold.
    display=":$((100 + $$ % 800))"
    Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=$display
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
fi

jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null 2>&1
jack_metro -b 120 -D 60 -n beeps >/dev/null 2>&1 &
pids+=($!)

mkfifo "$work/commands"
exec 3<>"$work/commands"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Percent of one core that jalv spends on plug-in URI $1 over $seconds.
measure() {
    local uri=$1 name="qo-idle-$RANDOM" pid before after port
    if $open; then
        jalv.gtk3 -x --jack-name "$name" "$uri" >"$work/jalv.log" 2>&1 &
    else
        # jalv reads commands from its standard input and quits at its end.
        jalv -x -n "$name" "$uri" <&3 >"$work/jalv.log" 2>&1 &
    fi
    pid=$!
    for _ in $(seq 100); do
        jack_lsp 2>/dev/null | grep -q "^$name:" && break
        sleep 0.1
    done
    for port in $(jack_lsp 2>/dev/null | grep "^$name:.*in"); do
        jack_connect beeps:120_bpm "$port" 2>/dev/null
    done
    # Loading (and the window's first paint) is over; only then count.
    sleep 2
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

printf '%-8s %10s %10s\n' round quellor eg-amp
for round in $(seq "$rounds"); do
    quellor=$(measure https://zoradid.example/plugins/quellor)
    amp=$(measure http://lv2plug.in/plugins/eg-amp)
    printf '%-8s %9s%% %9s%%\n' "$round" "$quellor" "$amp"
done
