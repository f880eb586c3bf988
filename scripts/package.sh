#!/usr/bin/env bash
# Builds what a user installs, into dist/: the Debian package and the tarball
# for Linux, from the release build in build/ (the one scripts/build.sh makes),
# and, when the Windows tools are set up (scripts/setup.sh --windows) or with
# --windows, the Windows installer from scripts/build-windows.sh's output.
# Everything carries the project's version (CMakeLists.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/paths.sh"

fail() { echo "package: $*" >&2; exit 1; }

windows=${QO_WINDOWS_TESTS:-0}
for option in "$@"; do
    case "$option" in
        --windows) windows=1 ;;
        *) echo "usage: $0 [--windows]" >&2; exit 2 ;;
    esac
done
if [ -f "$qo_cache/juce-windows/.qo-patches" ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    windows=1
fi
setup=(--package)
[ "$windows" != 1 ] || setup+=(--windows)
bash "$root/scripts/setup.sh" "${setup[@]}"

bash "$root/scripts/build-release.sh"
build="$root/build"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
head -n 1 "$root/packaging/changelog" | grep -q "^quellor ($version) " \
    || fail "packaging/changelog does not begin with an entry for $version"

dist="$root/dist"
work="$build/package"
rm -rf "$work"
mkdir -p "$dist" "$work"
artefacts="$build/plugins/quellor/Quellor_artefacts/Release"
moon="$root/resources/qomoon1024.png"

# The files as they lie on a Debian system, where dpkg-shlibdeps expects them.
stage="$work/debian/quellor"
mkdir -p "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" "$stage/usr/bin" "$stage/usr/share/applications" \
    "$stage/usr/share/man/man1" "$stage/usr/share/doc/quellor"
cp -r "$artefacts/VST3/Quellor.vst3" "$stage/usr/lib/vst3/"
cp -r "$artefacts/LV2/Quellor.lv2" "$stage/usr/lib/lv2/"
cp "$artefacts/Standalone/Quellor" "$stage/usr/bin/quellor"
cp "$build/plugins/quellor/render/quellor-render" "$stage/usr/bin/"
# Symbols stay in build/ for addr2line, as docs/engineering.md tells.
find "$stage" -name '*.so' -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/quellor" "$stage/usr/bin/quellor-render"

cp "$root/packaging/linux/quellor.desktop" "$stage/usr/share/applications/"
for size in 48 128 256; do
    mkdir -p "$stage/usr/share/icons/hicolor/${size}x$size/apps"
    pngtopam -alphapam "$moon" | pamscale -width "$size" -height "$size" | pamtopng \
        > "$stage/usr/share/icons/hicolor/${size}x$size/apps/quellor.png"
done
# help2man runs the renderer for its --help and --version; its log goes here.
XDG_CONFIG_HOME="$work/config" help2man --no-info --section 1 --source "Zo Radid" --manual "Quellor" \
    --name "run audio files through the Quellor noise gate" "$stage/usr/bin/quellor-render" \
    | gzip -9n > "$stage/usr/share/man/man1/quellor-render.1.gz"
sed "s/@VERSION@/$version/" "$root/packaging/linux/quellor.1" | gzip -9n > "$stage/usr/share/man/man1/quellor.1.gz"
cp "$root/packaging/copyright" "$stage/usr/share/doc/quellor/"
gzip -9n < "$root/packaging/changelog" > "$stage/usr/share/doc/quellor/changelog.gz"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/quellor" "$stage/usr/bin/quellor-render"

# Dependencies: what the binaries link, computed by dpkg-shlibdeps, and the X
# libraries that JUCE opens only at run time, by the packages that hold them.
printf 'Source: quellor\n\nPackage: quellor\nArchitecture: amd64\n' > "$work/debian/control"
binaries=()
while IFS= read -r -d '' binary; do binaries+=("-e$binary"); done \
    < <(cd "$work" && find debian/quellor/usr -type f \( -name '*.so' -o -perm -u+x \) -print0)
depends=$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"
for soname in libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2; do
    owner=$(dpkg-query -S "*/$soname" 2>/dev/null | sed -n '1s/:.*//p')
    [ -n "$owner" ] || fail "no installed package holds $soname"
    depends="$depends, $owner"
done

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
cat > "$stage/DEBIAN/control" <<EOF
Package: quellor
Version: $version
Architecture: amd64
Maintainer: Zo Radid <support@zoradid.example>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f 1)
Depends: $depends
Section: sound
Priority: optional
Homepage: https://zoradid.example/plugins/quellor
Description: noise gate plug-in for VST3 and LV2 hosts
 Quellor is a stereo-linked peak noise gate whose detector can listen through
 a high-pass filter that never touches the audio, with 4 dB of hysteresis,
 attack, hold and release, a range floor and 1.5 ms of lookahead. Undo, A/B
 comparison, factory and user presets.
 .
 This package holds the VST3 and LV2 plug-ins, the standalone program
 quellor and the offline renderer quellor-render.
EOF
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
deb="$dist/quellor_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
lintian --fail-on error "$deb" \
    || fail "lintian reports errors in $deb"
echo "package: $deb"

# The same files for a user's home, with a note on where they go.
tree="quellor-$version-linux-x86_64"
mkdir -p "$work/tar/$tree/bin"
cp -r "$stage/usr/lib/vst3/Quellor.vst3" "$stage/usr/lib/lv2/Quellor.lv2" "$work/tar/$tree/"
cp -p "$stage/usr/bin/quellor" "$stage/usr/bin/quellor-render" "$work/tar/$tree/bin/"
cp -r "$stage/usr/share" "$work/tar/$tree/"
mv "$work/tar/$tree/share/doc/quellor/copyright" "$work/tar/$tree/"
rm -r "$work/tar/$tree/share/doc"
cp "$root/packaging/changelog" "$work/tar/$tree/"
sed "s/@VERSION@/$version/" "$root/packaging/linux/INSTALL" > "$work/tar/$tree/INSTALL"
tarball="$dist/$tree.tar.gz"
tar -C "$work/tar" --owner=0 --group=0 --numeric-owner --sort=name -czf "$tarball" "$tree"
echo "package: $tarball"

[ "$windows" = 1 ] || exit 0

bash "$root/scripts/build-windows.sh"
out="$root/build-windows/out"
for size in 256 48 32 16; do
    pngtopam -alphapam "$moon" | pamscale -width "$size" -height "$size"
done | pamtowinicon > "$work/quellor.ico"
# The finish page's side panel: the moon on the interface's ink.
pngtopam -alphapam "$moon" | pamscale -width 112 -height 112 > "$work/moon.pam"
ppmmake '#2f3542' 164 314 | pamcomp -xoff=26 -yoff=40 "$work/moon.pam" - | ppmtobmp -bpp 24 2>/dev/null > "$work/panel.bmp"
sed 's/$/\r/' "$root/packaging/copyright" > "$work/LICENSE.txt"
installer="$dist/Quellor-$version-Windows-x64-Setup.exe"
makensis -V2 -DVERSION="$version" -DSOURCE="$out" -DLICENSE="$work/LICENSE.txt" -DICON="$work/quellor.ico" -DPANEL="$work/panel.bmp" \
    -DOUTFILE="$installer" "$root/packaging/windows/Quellor.nsi" >/dev/null \
    || fail "makensis could not build $installer"
echo "package: $installer"
