#!/usr/bin/env bash
# Keys the LV2 plug-in from another track in a real DAW: Debian's Ardour 7,
# headless (ardour7-lua on its dummy backend). Track A holds a steady 440 Hz
# tone at -60 dBFS (below the default threshold) through Quellor; track B
# holds 100 ms bursts at -6 dBFS (1, 3 and 5 s), is heard by no one, and
# feeds Quellor's key through a side-chain send. Both are regions on disk, so
# Ardour's latency compensation treats them as in any session. The session is
# exported twice, with key "external" and "input"; A must be open (the
# tone's level) during the bursts and shut (range -80 dB) elsewhere with
# "external", and shut throughout with "input". Prints the levels, then PASS
# or FAIL (exit 1). A manual check, not part of CI: installs ardour from
# Debian when it is missing. Builds and uses the bundle of BUILD (default
# build-tests). The sessions, logs and exports are kept when it fails, or
# with QO_KEEP=1.
#   bash scripts/ardour-keyed.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root" && realpath -m "${1:-build-tests}")

if ! command -v ardour7-lua >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends ardour >/dev/null
fi

[ -f "$build/CMakeCache.txt" ] || cmake -G Ninja -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j3 --target Quellor_LV2 >/dev/null
bundle=$(find "$build/plugins/quellor" -path '*/LV2/Quellor.lv2' -type d | head -n 1)
[ -n "$bundle" ] || { echo "ardour-keyed: no Quellor.lv2 in $build" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
    if [ $? -eq 0 ] && [ -z "${QO_KEEP:-}" ]; then
        rm -rf "$work"
    else
        echo "the sessions, logs and exports are in $work"
    fi
}
trap cleanup EXIT
export LV2_PATH="$(dirname "$bundle")"
# Ardour's and the plug-in's user files go to the throw-away folder, and
# Ardour finds our signal script and export preset there.
export XDG_CONFIG_HOME="$work/config" HOME="$work"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export"

# Ardour 7's Lua has no file import, so the takes are bounced from this
# generator. It keeps its own clock: it is added while the engine is stopped,
# so its first sample is the bounce's first.
cat >"$XDG_CONFIG_HOME/ardour7/scripts/qo_signal.lua" <<'EOF'
ardour {
	["type"] = "dsp", name = "Quellor Test Signal", category = "Utility",
	license = "MIT", author = "Quellor",
	description = [[A sine, steady or in bursts, counted from its first sample.]]
}

function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Level", min = -120, max = 0, default = -60, unit = "dBFS" },
		{ ["type"] = "input", name = "Frequency", min = 20, max = 20000, default = 440, unit = "Hz" },
		{ ["type"] = "input", name = "First", min = 0, max = 60, default = 0, unit = "s" },
		{ ["type"] = "input", name = "Period", min = 0, max = 60, default = 0, unit = "s" },
		{ ["type"] = "input", name = "Length", min = 0, max = 60000, default = 0, unit = "ms" },
	}
end

local rate, clock = 48000, 0

function dsp_init (r) rate = r end

function dsp_run (ins, outs, n_samples)
	local ctrl = CtrlPorts:array ()
	local gain = ARDOUR.DSP.dB_to_coefficient (ctrl[1])
	local w = 2 * math.pi * ctrl[2] / rate
	local first, period, length = ctrl[3] * rate, ctrl[4] * rate, ctrl[5] * rate / 1000
	for c = 1, #outs do
		local o = outs[c]:array ()
		for i = 1, n_samples do
			local t = clock + i - 1
			local on = t >= first and (period == 0 or (t - first) % period < length)
			o[i] = on and gain * math.sin (w * t) or 0
		end
	end
	clock = clock + n_samples
end
EOF

# Ardour's own WAV preset writes 16 bits, too coarse for a gate shut 80 dB
# under a -60 dBFS tone; this one takes its 32-bit float format.
sed -e 's/75969a1c-3133-4694-864b-a1fa50e43348/0e5d4a0c-6f3b-4c55-9f1e-5b3a0e6c7a11/' \
    -e 's/dd4f6f30-f054-4e0a-8d91-67eed5d79153/20b4ab09-6452-4cb3-bd66-b921cdbd2942/' \
    -e 's/WAV @ session-rate/Quellor float WAV/' \
    /usr/share/ardour7/export/wav.preset >"$XDG_CONFIG_HOME/ardour7/export/quellor-float.preset"

# Two runs of ardour7-lua: the first bounces the takes with the engine
# stopped and saves the session (starting the engine again in the same run
# crashes Ardour 7.3), the second removes the generators, adds the gate and
# its key and exports.
cat >"$work/takes.lua" <<'EOF'
local dir = arg[1]
local rate, seconds = 48000, 6
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
create_session (dir .. "/session", "keyed", rate)
local tracks = Session:new_audio_track (2, 2, nil, 2, "Track", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true)
local a, b = tracks:front (), tracks:back ()
AudioEngine:stop (false)
local function take (track, name, level, hz, first, period, ms)
	local gen = ARDOUR.LuaAPI.new_luaproc (Session, "Quellor Test Signal")
	assert (not gen:isnil (), "the signal script was not found")
	track:add_processor_by_index (gen, 0, nil, true)
	for i, v in ipairs ({ level, hz, first, period, ms }) do
		ARDOUR.LuaAPI.set_processor_param (gen, i - 1, v)
	end
	local region = track:bounce_range (0, seconds * rate, ARDOUR.InterThreadInfo (), track:main_outs (),
	                                   false, name, "")
	assert (not region:isnil (), "bounce failed")
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)
end
take (a, "tone", -60, 440, 0, 0, 0)
take (b, "bursts", -6, 1000, 1, 2, 100)
Session:save_state ("", false, false, false, false, false)
EOF

cat >"$work/keyed.lua" <<'EOF'
local dir, key = arg[1], tonumber (arg[2])
local rate, seconds = 48000, 6
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
load_session (dir .. "/session", "keyed")
local a, b = Session:route_by_name ("Track 1"), Session:route_by_name ("Track 2")
assert (not a:isnil () and not b:isnil (), "tracks missing")
-- The generators go now: Ardour refuses to remove a processor while the
-- engine is stopped.
for _, track in ipairs ({ a, b }) do
	local gen = track:nth_plugin (0)
	assert (not gen:isnil () and gen:name () == "Quellor Test Signal", "generator missing")
	assert (track:remove_processor (gen, nil, true) == 0, "generator not removed")
	assert (track:nth_plugin (0):isnil (), "a plug-in left on " .. track:name ())
end

local gate = ARDOUR.LuaAPI.new_plugin (Session, "https://zoradid.example/plugins/quellor",
                                       ARDOUR.PluginType.LV2, "")
assert (not gate:isnil (), "Quellor is not in LV2_PATH")
a:add_processor_by_index (gate, 0, nil, true)
assert (a:add_sidechain (gate), "no side-chain")
local keyIn = gate:to_plugininsert ():sidechain_input ()
local send = ARDOUR.LuaAPI.new_send (Session, b, b:amp ()):to_send ()
for i = 0, 1 do
	assert (send:output ():nth (i):connect (keyIn:nth (i):name ()) == 0, "key not connected")
end
-- Only A reaches the master. Ardour connects new tracks in a thread of its
-- own, which the first run may stop before it did, so both are set here.
local master = Session:master_out ():input ()
a:output ():disconnect_all (nil)
b:output ():disconnect_all (nil)
for i = 0, 1 do
	assert (a:output ():nth (i):connect (master:nth (i):name ()) == 0, "A not connected")
end

local set = false
local controls = gate:to_automatable ()
for p in controls:all_automatable_params ():iter () do
	local c = controls:automation_control (p, false)
	if c:name ():match (":key$") then
		c:set_value (key, PBD.GroupControlDisposition.NoGroup)
		set = true
	end
end
assert (set, "no key property")
print ("latency", gate:to_plugininsert ():signal_latency ())

os.remove (dir .. "/out.wav")  -- from a try that crashed
local export = Session:simple_export ()
export:set_name ("out")
export:set_folder (dir)
export:set_range (0, seconds * rate)
assert (export:set_preset ("0e5d4a0c-6f3b-4c55-9f1e-5b3a0e6c7a11"), "no float preset")
assert (export:check_outputs (), "nothing to export")
assert (export:run_export (), "export failed")
close_session ()
EOF

# Ardour 7.3 now and then aborts ("munmap_chunk(): invalid pointer") in
# ExportFormatBase's destructor as an export ends, with or without Quellor
# in the session (one export in five to ten here), so a run that dies of a
# signal is tried again, four times at most. keyed.lua does not save the
# session, so it can start over.
run() {  # LOG SCRIPT ARGS...: fails on a Lua error or a fifth crash
    local log=$1 tries=0 status
    shift
    while :; do
        status=0
        ardour7-lua "$@" >"$log" 2>&1 || status=$?
        ((++tries))
        [ "$status" -gt 128 ] && [ "$tries" -lt 5 ] || break
        echo "(ardour7-lua died of signal $((status - 128)); again)"
    done
    [ "$status" -eq 0 ] && ! grep -q '^Error' "$log"
}
for mode in external:1 input:0; do
    name=${mode%%:*}
    mkdir -p "$work/$name"
    if ! run "$work/$name-takes.log" "$work/takes.lua" "$work/$name" ||
        ! run "$work/$name.log" "$work/keyed.lua" "$work/$name" "${mode#*:}" ||
        [ ! -f "$work/$name/out.wav" ]; then
        cat "$work/$name"*.log >&2
        echo "FAIL: Ardour did not export the session with key $name"
        exit 1
    fi
    echo "key $name: Quellor reports $(awk '/^latency/ {print $2}' "$work/$name.log") samples of latency"
done

python3 - "$work" <<'EOF'
import math, struct, sys

def read(path):
    data = open(path, 'rb').read()
    i, fmt, pcm = 12, None, None
    while i + 8 <= len(data):
        cid, n = data[i:i + 4], struct.unpack('<I', data[i + 4:i + 8])[0]
        body = data[i + 8:i + 8 + n]
        if cid == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif cid == b'data':
            pcm = body
        i += 8 + n + (n & 1)
    channels, rate, bits = fmt[1], fmt[2], fmt[5]
    assert bits == 32, 'expected 32-bit float'
    x = struct.unpack('<%df' % (len(pcm) // 4), pcm)
    return rate, x[0::channels]

def rms_db(x, rate, a, b):
    s = x[int(a * rate):int(b * rate)]
    r = math.sqrt(sum(v * v for v in s) / len(s))
    return 20 * math.log10(r) if r > 0 else -math.inf

tone = -60 - 10 * math.log10(2)  # the RMS of a -60 dBFS sine
sine = lambda i: 1e-3 * math.sin(2 * math.pi * 440 * i / 48000)
shut = tone - 80  # the range: shut is not silent, so a take that went silent fails
bursts = (1.0, 3.0, 5.0)
ok = True

def check(what, level, good):
    global ok
    ok = ok and good
    print('  %-34s %7.1f dBFS  %s' % (what, level, 'ok' if good else 'WRONG'))

for mode in ('external', 'input'):
    rate, x = read('%s/%s/out.wav' % (sys.argv[1], mode))
    print('key %s (tone RMS %.1f dBFS, shut is %.1f):' % (mode, tone, shut))
    for t in bursts:
        # Inside the burst, clear of the attack; before it, clear of the last
        # burst's hold and release.
        inside = rms_db(x, rate, t + 0.01, t + 0.09)
        before = rms_db(x, rate, t - 0.9, t - 0.05)
        if mode == 'external':
            check('during the burst at %.0f s' % t, inside, abs(inside - tone) < 1)
            # The tone's offset against the timeline (0 when Ardour
            # compensates the latency), then where the gain first passes
            # -6 dB, against the burst's start: with 1 ms attack from
            # -80 dB that takes ln(80 / 6) ms = 2.6 ms, so +1.1 ms when the
            # key reaches the gate with the input and the lookahead leads,
            # +2.6 ms when it comes the 1.5 ms of latency late.
            start = int((t + 0.02) * rate)
            lag = min(range(-200, 201), key=lambda d: sum(
                (x[i] - sine(i - d)) ** 2 for i in range(start, start + 2400)))
            first = next((i for i in range(int((t - 0.01) * rate), int((t + 0.05) * rate))
                          if abs(sine(i - lag)) > 5e-4 and abs(x[i] / sine(i - lag)) > 0.5), None)
            print('  %-34s %+7d samples' % ('tone offset from the timeline', lag))
            if first is not None:
                print('  %-34s %+7.2f ms' % ('open (-6 dB) from the burst start', ((first - lag) / rate - t) * 1000))
        else:
            check('during the burst at %.0f s' % t, inside, abs(inside - shut) < 2)
        check('before the burst at %.0f s' % t, before, abs(before - shut) < 2)
print('PASS' if ok else 'FAIL')
sys.exit(0 if ok else 1)
EOF
