# Sourced by the scripts that run Windows programs under Debian's Wine.
wine_bin=/usr/lib/wine

# What follows runs in the Wine prefix $1: no Mono or Gecko to install, no
# menu entries to write, none of Wine's debug output.
qo_wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# A new prefix in a folder of its own ($qo_wine_scratch, named after $1),
# made ready, and removed with its processes when the script ends. The home
# goes with it, so Wine's links to the user's folders stay inside it.
qo_throwaway_wine() {
    qo_wine_scratch=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
    qo_wine_prefix "$qo_wine_scratch/prefix"
    export HOME="$qo_wine_scratch/home"
    mkdir -p "$HOME"
    trap '"$wine_bin/wineserver" -k 2>/dev/null || true; rm -rf "$qo_wine_scratch"' EXIT
    "$wine_bin/wine64" wineboot --init >/dev/null 2>&1
    "$wine_bin/wineserver" -w
}
