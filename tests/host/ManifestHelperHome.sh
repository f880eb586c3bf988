#!/usr/bin/env bash
# Runs JUCE's VST3 and LV2 manifest helpers the way the build does, with HOME
# and XDG_CONFIG_HOME pointing at a stand-in for the builder's real home, and
# fails when the plug-in they load leaves anything there. The plug-in's log in
# the helpers' own throw-away folder shows that it really was loaded.
# Usage: ManifestHelperHome.sh VST3_HELPER LV2_HELPER VST3_BUNDLE LV2_BUNDLE THROW_AWAY_HOME
set -euo pipefail
vst3_helper=$1 lv2_helper=$2 vst3_bundle=$3 lv2_bundle=$4 throw_away=$5

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/work"
cp -r "$lv2_bundle" "$home/work/" # the LV2 helper writes its manifest beside the library
before=$(find "$throw_away" -name 'Quellor-*.log' 2>/dev/null | wc -l || true)

HOME=$home XDG_CONFIG_HOME=$home/.config "$vst3_helper" -create -version 1.0.0 \
    -path "$vst3_bundle" -output "$home/work/moduleinfo.json" >/dev/null
library=$(ls "$home/work/$(basename "$lv2_bundle")"/*.so)
HOME=$home XDG_CONFIG_HOME=$home/.config "$lv2_helper" "$library" >/dev/null

left=$(find "$home" -path "$home/work" -prune -o -mindepth 1 -print | grep -v "^$home/.config$" || true)
if [ -n "$left" ]; then
    echo "the manifest helpers wrote into the builder's home:"
    echo "$left"
    exit 1
fi
after=$(find "$throw_away" -name 'Quellor-*.log' 2>/dev/null | wc -l || true)
if [ "$after" -lt $((before + 2)) ]; then
    echo "no new log in $throw_away: did the helpers load the plug-in at all?"
    exit 1
fi
echo "both helpers logged into $throw_away only"
