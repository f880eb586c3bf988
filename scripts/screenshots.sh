#!/usr/bin/env bash
# Writes screenshots of the editor in a real window of a virtual X server, as
# a host shows it: at 100 % and 200 %, with the gate open and closed, with the
# preset panel open, with a tooltip showing in German and in English, with
# the settings menu open, with the keyboard's ring on a knob and on a header
# button, with the threshold dragged in the activity view and while it
# learns, listening and with the key switched to a key the host does not
# route. They go to docs/screenshots/
# unless another folder is given:  bash scripts/screenshots.sh [folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshots}")

bash "$root/scripts/setup.sh"
build="$root/build-tests"
cmake -G Ninja -S "$root" -B "$build"
cmake --build "$build" --target qo_host_tests

mkdir -p "$out"
QO_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1600x1200x24" \
    "$build/tests/qo_host_tests" --gtest_filter='EditorWindow.FollowsTheAudioAndThePointer:EditorWindow.DeleteTakesOnlyAPresetPickedSinceThePanelOpened:EditorWindow.TabReachesTheThresholdKnobAndAnArrowStepsIt:EditorWindow.TabReadsTheEditorInOrderAndSpacePresses:EditorWindow.TheThresholdLineIsDraggedInTheActivityView:EditorWindow.TheSettingsMenuSwitchesTheTooltipsToEnglish:EditorWindow.ListenIsAClickAndEndsWithTheWindow:EditorWindow.AClickOnTheKeyIsOneUndoStep:EditorWindow.TabGoesFromTheKnobsToTheKeysColumn'
ls -1 "$out"/quellor-*.png
