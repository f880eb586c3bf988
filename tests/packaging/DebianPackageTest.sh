#!/usr/bin/env bash
# The Debian package as a user gets it: installed on this machine (apt
# resolves what it depends on), every program and plug-in found where its
# hosts look and working from there, then removed, leaving none of our files.
# Neither step may touch a user's presets, window size or logs. The tarball
# must hold the very same files, and its install note must work as written.
#   DebianPackageTest.sh DEB TARBALL QO_HOST_TESTS
# Installs and removes the package quellor: needs root or sudo.
set -euo pipefail
deb=$1 tarball=$2 host_tests=$3

fail() { echo "DebianPackageTest: $*" >&2; exit 1; }

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24")

installed() { dpkg-query -W -f='${Status}' quellor 2>/dev/null | grep -q "install ok installed"; }
installed && fail "quellor is installed on this machine already; the test installs and removes it, so remove it first"

scratch=$(mktemp -d)
trap 'if installed; then "${as_root[@]}" dpkg -r quellor >/dev/null; fi; rm -rf "$scratch"' EXIT
uri="https://zoradid.example/plugins/quellor"
version=$(dpkg-deb -f "$deb" Version)

# A user with presets, a window size and a log of an earlier session.
user="$scratch/user"
mkdir -p "$user/.config/Zo Radid/Quellor/Presets" "$user/.config/Zo Radid/diag"
echo "<preset/>" > "$user/.config/Zo Radid/Quellor/Presets/My Snare.qopreset"
echo 1.25 > "$user/.config/Zo Radid/Quellor/ui-scale.txt"
echo "12:00:00.000 [t    1] processor CTOR Quellor v$version" > "$user/.config/Zo Radid/diag/Quellor-4242.log"
users_files() { (cd "$user" && find . -printf '%y %m %s %T@ %p\n' | sort && find . -type f -exec sha256sum {} + | sort); }
users_before=$(users_files)

# Which of the package's folders this system had before: those must stay.
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^\.\?$')
existed=()
for path in "${paths[@]}"; do [ ! -d "$path" ] || existed+=("$path"); done

DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$(realpath "$deb")" >/dev/null \
    || fail "apt-get could not install $deb"
[ "$(users_files)" = "$users_before" ] || fail "installing changed the user's files"

# The plug-ins where hosts look, loaded by hosts: LV2's own lister, and the
# host tests' VST3 and LV2 loaders on the installed bundles. (The real-time
# checker tells JUCE's calls from ours by their symbols, which the package
# strips; it checks the build's own bundle.)
LV2_PATH=/usr/lib/lv2 lv2ls | grep -Fxq "$uri" || fail "lv2ls does not list $uri in /usr/lib/lv2"
QO_TEST_VST3_BUNDLE=/usr/lib/vst3/Quellor.vst3 QO_TEST_LV2_BUNDLE=/usr/lib/lv2/Quellor.lv2 \
    "${run[@]}" "$host_tests" --gtest_filter='HostedQuellor.*:HostedLv2.*:-*ForTheWindowsBuild:*RealtimeSafe*' \
    || fail "the host tests fail on the installed bundles"

# The programs from the PATH, with their logs in a home of their own.
export XDG_CONFIG_HOME="$scratch/config"
[ "$(PATH=/usr/bin:/bin command -v quellor-render)" = /usr/bin/quellor-render ] || fail "quellor-render is not on the PATH"
[ "$(PATH=/usr/bin:/bin quellor-render --version)" = "quellor-render $version" ] || fail "quellor-render --version is wrong"
PATH=/usr/bin:/bin quellor-render --help | grep -q "^Usage: quellor-render " || fail "quellor-render --help prints no usage"
PATH=/usr/bin:/bin quellor-render --make-demo "$scratch/demo.wav" >/dev/null || fail "quellor-render cannot write its demo"
PATH=/usr/bin:/bin quellor-render "$scratch/demo.wav" -o "$scratch/gated.wav" --preset "Drums - Toms" >/dev/null \
    || fail "quellor-render cannot gate its demo"
[ -s "$scratch/gated.wav" ] || fail "quellor-render wrote no output"
# The standalone program starts and keeps running (timeout's 124) until it is stopped.
set +e
PATH=/usr/bin:/bin timeout 5 "${run[@]}" quellor >/dev/null 2>&1
started=$?
set -e
[ "$started" = 124 ] || fail "the standalone program quellor ended by itself (exit $started)"
for page in quellor-render quellor; do
    [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man finds no page for $page"
done
man -P cat quellor-render 2>/dev/null | grep -q -- "--preset NAME" || fail "the renderer's manual page lacks its options"
desktop-file-validate /usr/share/applications/quellor.desktop || fail "the desktop entry is not valid"
[ -s /usr/share/icons/hicolor/256x256/apps/quellor.png ] || fail "the desktop entry's icon is missing"

"${as_root[@]}" dpkg -r quellor >/dev/null || fail "dpkg -r quellor failed"
for path in "${paths[@]}"; do
    [ -e "$path" ] || continue
    [ -d "$path" ] && printf '%s\n' "${existed[@]}" | grep -Fxq "$path" && continue
    fail "removing the package left $path"
done
[ "$(users_files)" = "$users_before" ] || fail "removing the package changed the user's files"
echo "DebianPackageTest: installed, used and removed $deb"

# The tarball: the package's files in a user's layout, plus the note.
mkdir -p "$scratch/deb" "$scratch/tar"
dpkg-deb -x "$deb" "$scratch/deb"
tar -xzf "$tarball" -C "$scratch/tar"
tree=$(basename "$tarball" .tar.gz)
d="$scratch/deb/usr" t="$scratch/tar/$tree"
mkdir -p "$scratch/expected"
mv "$d/lib/vst3/Quellor.vst3" "$d/lib/lv2/Quellor.lv2" "$d/bin" "$d/share/doc/quellor/copyright" "$scratch/expected/"
rm -r "$d/share/doc"
mv "$d/share" "$scratch/expected/"
diff -r --exclude=INSTALL --exclude=changelog "$scratch/expected" "$t" || fail "the tarball's files differ from the package's"

# Its note, followed to the letter in an empty home, installs and removes it.
home="$scratch/home"
mkdir -p "$home"
install=$(sed -n '/^To install/,/^[A-Z]/s/^    //p' "$t/INSTALL")
removal=$(sed -n '/^To remove/,/^[A-Z]/s/^    //p' "$t/INSTALL")
[ -n "$install" ] && [ -n "$removal" ] || fail "the install note has no commands"
(cd "$t" && HOME="$home" bash -euc "$install") || fail "the install note's commands fail"
LV2_PATH="$home/.lv2" lv2ls | grep -Fxq "$uri" || fail "lv2ls does not list $uri in ~/.lv2"
QO_TEST_VST3_BUNDLE="$home/.vst3/Quellor.vst3" "${run[@]}" "$host_tests" --gtest_filter='HostedQuellor.Identity' >/dev/null \
    || fail "the VST3 in ~/.vst3 does not load"
[ "$("$home/.local/bin/quellor-render" --version)" = "quellor-render $version" ] || fail "~/.local/bin/quellor-render does not run"
(cd "$t" && HOME="$home" bash -euc "$removal") || fail "the install note's removal commands fail"
left=$(cd "$home" && find . -type f)
[ -z "$left" ] || fail "the install note's removal left: $left"
echo "DebianPackageTest: the tarball holds the package's files, and its note works"
