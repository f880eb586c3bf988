# Where scripts/setup.sh keeps what it fetches; CMakeLists.txt finds it by the
# same rule. Sourced by the scripts.
qo_cache="${XDG_CACHE_HOME:-$HOME/.cache}/quellor"
qo_juce_dir="$qo_cache/juce"
