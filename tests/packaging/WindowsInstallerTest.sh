#!/usr/bin/env bash
# The Windows installer as a user runs it, silently (/S), in a Wine prefix
# made for this run and thrown away after: the bundle lands where Windows
# hosts look and loads in the Windows host tests from there, the renderer
# runs from Program Files, Add/Remove Programs lists Quellor; the silent
# uninstall then removes all of it and nothing else, the user's presets and
# logs under %APPDATA% included.
#   WindowsInstallerTest.sh SETUP.EXE BUILT_OUT_FOLDER QO_HOST_TESTS.EXE VERSION
set -euo pipefail
installer=$1 out=$2 host_tests=$3 version=$4

fail() { echo "WindowsInstallerTest: $*" >&2; exit 1; }

run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24")
source "$(dirname "$0")/../../scripts/wine.sh"
qo_throwaway_wine qo-installer
wine() { "$wine_bin/wine64" "$@"; }

unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
appdata=$(unix_path "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
programs=$(unix_path 'C:\Program Files')
[ -d "$appdata" ] && [ -d "$programs" ] || fail "Wine made no %APPDATA% or Program Files"
bundle="$programs/Common Files/VST3/Quellor.vst3"
folder="$programs/Zo Radid/Quellor"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellor'

# A user with a preset and a log of an earlier session.
mkdir -p "$appdata/Zo Radid/Quellor/Presets" "$appdata/Zo Radid/diag"
echo "<preset/>" > "$appdata/Zo Radid/Quellor/Presets/My Snare.qopreset"
echo "12:00:00.000 [t    1] processor CTOR Quellor v$version" > "$appdata/Zo Radid/diag/Quellor-4242.log"
installed_files() { (cd "$programs/.." && find "Program Files" "Program Files (x86)" -printf '%y %p\n' 2>/dev/null | sort); }
users_files() { (cd "$appdata" && find . -printf '%y %s %p\n' | sort && find . -type f -exec sha256sum {} + | sort); }
installed_before=$(installed_files)
users_before=$(users_files)

wine "$installer" /S || fail "the silent install failed"
"$wine_bin/wineserver" -w
[ "$(users_files)" = "$users_before" ] || fail "the install changed the user's files"
for file in "Contents/x86_64-win/Quellor.vst3" "Contents/Resources/moduleinfo.json"; do
    cmp -s "$out/Quellor.vst3/$file" "$bundle/$file" || fail "the installed bundle's $file is not the build's"
done
cmp -s "$out/quellor-render.exe" "$folder/quellor-render.exe" || fail "quellor-render.exe is not installed in $folder"
[ -f "$folder/Uninstall.exe" ] || fail "no uninstaller in $folder"
listed=$(wine reg query "$key" 2>/dev/null | tr -d '\r') || fail "Add/Remove Programs does not list Quellor"
for value in "DisplayName    REG_SZ    Quellor" "DisplayVersion    REG_SZ    $version" "Publisher    REG_SZ    Zo Radid" \
             "QuietUninstallString    REG_SZ    \"C:\\Program Files\\Zo Radid\\Quellor\\Uninstall.exe\" /S"; do
    grep -Fq "$value" <<< "$listed" || fail "the uninstall entry lacks: $value"
done

QO_TEST_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Quellor.vst3' \
    "${run[@]}" "$wine_bin/wine64" "$host_tests" --gtest_filter='HostedQuellor.*:-*LinuxBuild*:*WindowsBuild*' \
    || fail "the Windows host tests fail on the installed bundle"
[ "$(wine 'C:\Program Files\Zo Radid\Quellor\quellor-render.exe' --version | tr -d '\r')" = "quellor-render $version" ] \
    || fail "the installed quellor-render.exe does not run"
# The editor test keeps its window size in the shell's application-data
# folder, which is the user's: what the uninstall must keep is what is there now.
users_before=$(users_files)

wine 'C:\Program Files\Zo Radid\Quellor\Uninstall.exe' /S || fail "the silent uninstall failed"
# The uninstaller runs on as a copy of itself in %TEMP%: wait for it.
"$wine_bin/wineserver" -w
[ "$(installed_files)" = "$installed_before" ] \
    || { diff <(echo "$installed_before") <(installed_files) >&2; fail "the uninstall left files of ours, or took others"; }
[ "$(users_files)" = "$users_before" ] || fail "the uninstall changed the user's files"
if wine reg query "$key" >/dev/null 2>&1; then fail "Add/Remove Programs still lists Quellor"; fi
echo "WindowsInstallerTest: installed, used and removed $(basename "$installer")"
