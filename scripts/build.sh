#!/usr/bin/env bash
# Sets the machine up, builds Quellor (VST3, LV2, standalone) and
# quellor-render, installs them, and renders a short demo with its plot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
bash "$root/scripts/build-release.sh"
build="$root/build"
cmake --install "$build" > "$build/install.log" || { cat "$build/install.log"; exit 1; }

setting() { sed -n "s/^$1:PATH=//p" "$build/CMakeCache.txt"; }
bin=$(setting QO_BIN_INSTALL_DIR)
echo "Installed:"
echo "  VST3 plug-in        $(setting QO_VST3_INSTALL_DIR)/Quellor.vst3"
echo "  LV2 plug-in         $(setting QO_LV2_INSTALL_DIR)/Quellor.lv2"
echo "  standalone program  $bin/quellor"
echo "  offline renderer    $bin/quellor-render"
case ":$PATH:" in *":$bin:"*) ;; *) echo "  ($bin is not on your PATH)" ;; esac

# A first taste: drum hits over hiss and hum, gated with a factory preset. Its
# log goes into the build tree, not into the user's config folder.
demo="$build/demo"
export XDG_CONFIG_HOME="$demo/config"
"$bin/quellor-render" --make-demo "$demo/demo.wav" --overwrite
"$bin/quellor-render" "$demo/demo.wav" -o "$demo/demo-gated.wav" --preset "Drums - Toms" \
    --plot "$demo/demo-plot.png" --overwrite
echo "Demo: listen to $demo/demo.wav and $demo/demo-gated.wav, look at $demo/demo-plot.png"
