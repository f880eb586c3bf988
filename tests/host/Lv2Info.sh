#!/usr/bin/env bash
# Reads the built LV2 bundle with lilv's lv2info, as LV2 hosts on Linux do,
# and checks what it finds: the plug-in, its name, latency, stereo ports, the
# bypass control, the key's two ports (optional and a side-chain, which the
# main ports are not) and the factory presets, which hosts offer in their menus.
# Usage: Lv2Info.sh LV2INFO LV2_BUNDLE
set -euo pipefail
lv2info=$1 bundle=$2
uri=https://zoradid.example/plugins/quellor

info=$(LV2_PATH=$(dirname "$bundle") "$lv2info" "$uri" 2>&1) || { echo "$info"; exit 1; }
status=0
# The parameters travel as LV2 patch messages, so lv2info lists only the ports.
for expected in "Name: *Quellor" "Author: *Zo Radid" "Has latency: *yes" "Symbol: *audio_in_2" \
                "Symbol: *audio_out_2" "Designation: *http://lv2plug.in/ns/lv2core#enabled"; do
    grep -Eq "$expected" <<< "$info" || { echo "lv2info does not show \"$expected\""; status=1; }
done
# Each port's symbol with its properties on one line.
ports=$(awk '/^\tPort [0-9]+:/ { if (p != "") print p; p = ""; props = 0; next }
             /Symbol:/ { p = $2; next }
             /Properties:/ { props = 1; p = p " " $2; next }
             props && /^\t\t +http/ { p = p " " $1; next }
             { props = 0 }
             END { if (p != "") print p }' <<< "$info")
for port in audio_in_1 audio_in_2 audio_in_3 audio_in_4; do
    line=$(grep -E "^$port( |$)" <<< "$ports" || true)
    key=no
    [ "$port" = audio_in_3 ] || [ "$port" = audio_in_4 ] && key=yes
    for property in isSideChain connectionOptional; do
        found=no
        grep -q "#$property" <<< "$line" && found=yes
        [ "$found" = "$key" ] || { echo "$port: lv2:$property is $found, expected $key"; status=1; }
    done
done
presets=("Default" "Drums - Toms" "Drums - Tight Snare" "Drums - Kick Focus" "Drums - Room Control"
         "Vocals - Cleanup" "Vocals - Broadcast" "Vocals - Stack Tightener" "Vocals - Podcast Dialog"
         "Guitar - Amp Hiss" "Guitar - Chug" "Guitar - Hum Control" "Bus - Drum Bus Tighten"
         "Creative - Stutter Hard" "Creative - Gated Reverb" "Creative - Transient Only")
# lv2info lists the presets one a line under "Presets:", up to the first port.
listed=$(sed -n '/^\s*Presets:/,/^\s*Port 0:/p' <<< "$info" | sed '1d;$d' | sed 's/^\s*//' | grep -v '^$' | sort)
expected_presets=$(printf '%s\n' "${presets[@]}" | sort)
[ "$listed" = "$expected_presets" ] || { echo "lv2info lists the presets"; echo "$listed"; echo "instead of"; echo "$expected_presets"; status=1; }
[ "$status" = 0 ] || echo "$info"
exit "$status"
