#!/usr/bin/env bash
# Prepares a Debian 12 machine for building Quellor: installs the build
# packages and unpacks JUCE 8.0.6 from Debian 13's source package into a cache
# outside the build tree (scripts/paths.sh), with a copy patched for the Linux
# build (cmake/linux/*.patch). Safe to run again; finished steps are skipped.
# With QO_WINDOWS_TESTS=1 (or --windows) it also installs the Windows cross
# compiler and Wine for scripts/test-windows.sh; with QO_FUZZ_TOOLS=1 (or
# --fuzz) clang and its libFuzzer for the sanitizer build that
# scripts/test.sh --sanitize and scripts/fuzz.sh share; with
# QO_PACKAGE_TOOLS=1 (or --package) what scripts/package.sh needs (NSIS too
# when the Windows tools are asked for). The options may be given together.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/paths.sh"

fail() { echo "setup: $*" >&2; exit 1; }

for option in "$@"; do
    case "$option" in
        --windows) QO_WINDOWS_TESTS=1 ;;
        --fuzz) QO_FUZZ_TOOLS=1 ;;
        --package) QO_PACKAGE_TOOLS=1 ;;
        *) echo "usage: $0 [--windows] [--fuzz] [--package]" >&2; exit 2 ;;
    esac
done

packages=(cmake ninja-build pkg-config g++ libasound2-dev libfreetype-dev
          libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
          libxcursor-dev libxext-dev libpng-dev libjpeg-dev zlib1g-dev dpkg-dev
          libgtest-dev libbenchmark-dev xvfb xauth ccache fonts-inter lilv-utils)
# npm only when the machine has none (a Node.js install may bring its own).
command -v npm >/dev/null 2>&1 || packages+=(npm)
[ "${QO_WINDOWS_TESTS:-0}" != "1" ] || packages+=(g++-mingw-w64-x86-64-posix wine64 libwine-dev libz-mingw-w64-dev)
[ "${QO_FUZZ_TOOLS:-0}" != "1" ] || packages+=(clang libclang-rt-14-dev)
if [ "${QO_PACKAGE_TOOLS:-0}" = "1" ]; then
    packages+=(help2man lintian netpbm man-db desktop-file-utils)
    [ "${QO_WINDOWS_TESTS:-0}" != "1" ] || packages+=(nsis)
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    "${sudo_cmd[@]}" apt-get update -qq >/dev/null || fail "apt-get update failed (no network?)"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null \
        || fail "could not install ${missing[*]}"
fi

# The one JUCE every build, test and comparison across systems is made with.
juce_wanted=8.0.6

juce_version() {
    sed -n 's/^ *project(JUCE VERSION \([0-9.]*\) .*/\1/p' "$1/CMakeLists.txt" 2>/dev/null
}

# Unpacks Debian source package $2 of suite $1 (deb-src from the machine's own
# mirror, in an apt state of our own) into folder $3.
fetch_source() {
    local suite=$1 package=$2 dest=$3 mirror apt_dir dsc
    mirror=$(sed -n 's/^URIs: *\([^ ]*\/debian\)\/\{0,1\}$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    [ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\/debian\)\/\{0,1\} .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
    [ -n "$mirror" ] || fail "no Debian mirror found in the machine's apt sources"

    apt_dir="$qo_cache/apt-$suite"
    rm -rf "$apt_dir" "$qo_cache/src"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$qo_cache/src"
    echo "deb-src $mirror $suite main" > "$apt_dir/sources.list.d/$suite-src.list"
    local apt_opts=(-o Dir::Etc::sourcelist=/dev/null
                    -o Dir::Etc::sourceparts="$apt_dir/sources.list.d"
                    -o Dir::State::Lists="$apt_dir/lists"
                    -o APT::Get::List-Cleanup=0)
    apt-get "${apt_opts[@]}" update -qq >/dev/null 2>&1 \
        || fail "could not read the $suite source index from $mirror (no network?)"
    (cd "$qo_cache/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$package" >/dev/null 2>&1) \
        || fail "could not download the $package source package from $mirror"
    dsc=$(ls "$qo_cache/src"/"${package}"_*.dsc 2>/dev/null | head -n 1)
    [ -n "$dsc" ] || fail "the $package source package has no .dsc file"
    rm -rf "$dest"
    dpkg-source --no-check -x "$dsc" "$dest" >/dev/null 2>&1 || fail "dpkg-source could not unpack $dsc"
    # dpkg-source leaves a copy of the upstream tarball beside the folder.
    rm -rf "$qo_cache/src" "$apt_dir" "$(dirname "$dest")/${package}"_*.orig.tar.*
}

if [ "$(juce_version "$qo_juce_dir")" != "$juce_wanted" ]; then
    fetch_source trixie juce "$qo_juce_dir.tmp"
    found=$(juce_version "$qo_juce_dir.tmp")
    [ "$found" = "$juce_wanted" ] \
        || { rm -rf "$qo_juce_dir.tmp"; fail "expected JUCE $juce_wanted, Debian's juce source package holds JUCE ${found:-unknown}"; }
    rm -rf "$qo_juce_dir"
    mv "$qo_juce_dir.tmp" "$qo_juce_dir"
fi

# A copy of JUCE at $1 with the patch series $3... applied (the shared tree
# stays as Debian ships it), after command $2 prepared it; made again when the
# series changes. CMakeLists.txt checks the stamp against the series.
juce_copy() {
    local dest=$1 prepare=$2 stamp p
    shift 2
    stamp=$(cat "$@" | sha256sum | cut -d ' ' -f 1)
    [ "$(cat "$dest/.qo-patches" 2>/dev/null)" != "$stamp" ] || return 0
    rm -rf "$dest.tmp"
    cp -a "$qo_juce_dir" "$dest.tmp"
    "$prepare" "$dest.tmp"
    for p in "$@"; do
        patch -s -p1 -d "$dest.tmp" < "$p" || fail "$p does not apply to JUCE"
    done
    echo "$stamp" > "$dest.tmp/.qo-patches"
    rm -rf "$dest"
    mv "$dest.tmp" "$dest"
}
juce_copy "$qo_cache/juce-linux" : "$root"/cmake/linux/*.patch

# The interface's typefaces: Inter from Debian, Hanken Grotesk (not packaged by
# Debian) from the npm registry. Both are under the SIL Open Font License; the
# build copies them under the names the plug-in embeds them by.
fonts_dir="$qo_cache/fonts"
mkdir -p "$fonts_dir"
if [ ! -s "$fonts_dir/Inter.ttf" ]; then
    cp /usr/share/fonts/opentype/inter/Inter-Regular.otf "$fonts_dir/Inter.ttf" \
        || fail "fonts-inter did not install Inter-Regular.otf"
fi
if [ ! -s "$fonts_dir/HankenGrotesk.ttf" ]; then
    hanken_pkg="@expo-google-fonts/hanken-grotesk@0.4.3"
    tmp=$(mktemp -d)
    (cd "$tmp" && npm pack --silent "$hanken_pkg" >/dev/null 2>&1) \
        || { rm -rf "$tmp"; fail "could not download $hanken_pkg from the npm registry"; }
    tar -xzf "$tmp"/*.tgz -C "$tmp" package/400Regular/HankenGrotesk_400Regular.ttf package/LICENSE_FONT \
        || { rm -rf "$tmp"; fail "$hanken_pkg holds no HankenGrotesk_400Regular.ttf"; }
    cp "$tmp/package/LICENSE_FONT" "$fonts_dir/HankenGrotesk-OFL.txt"
    mv "$tmp/package/400Regular/HankenGrotesk_400Regular.ttf" "$fonts_dir/HankenGrotesk.ttf"
    rm -rf "$tmp"
fi

# The Windows cross build: a copy of JUCE with our MinGW patch series, and
# libjpeg and libpng cross-built from Debian 12's sources (zlib is Debian's
# own mingw-w64 package).
if [ "${QO_WINDOWS_TESTS:-0}" = "1" ]; then
    # Debian's 32bit.patch adds operator<< (String&, unsigned int), which is
    # operator<< (String&, juce_wchar) again where wchar is unsigned int.
    without_32bit_patch() {
        patch -s -R -p1 -d "$1" < "$qo_juce_dir/debian/patches/32bit.patch" \
            || fail "could not reverse Debian's 32bit.patch in the Windows copy of JUCE"
    }
    juce_copy "$qo_cache/juce-windows" without_32bit_patch "$root"/cmake/mingw/*.patch

    deps="$qo_cache/mingw"
    cross_build() {
        local package=$1 library=$2
        shift 2
        [ ! -s "$deps/lib/$library" ] || return 0
        echo "setup: cross-building $package for Windows" >&2
        fetch_source bookworm "$package" "$qo_cache/$package"
        cmake -G Ninja -S "$qo_cache/$package" -B "$qo_cache/$package/build" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" -DCMAKE_INSTALL_PREFIX="$deps" \
            -DCMAKE_C_COMPILER_LAUNCHER= -Wno-dev "$@" >/dev/null || fail "could not configure $package for Windows"
        cmake --build "$qo_cache/$package/build" --target install >/dev/null || fail "could not build $package for Windows"
        # JUCE reads libjpeg's internal header, which Debian's libjpeg-dev installs too.
        [ "$package" != libjpeg-turbo ] || cp "$qo_cache/$package/jpegint.h" "$deps/include/"
        rm -rf "$qo_cache/$package"
    }
    cross_build libjpeg-turbo libjpeg.a -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    cross_build libpng1.6 libpng16.a -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT=/usr/x86_64-w64-mingw32
fi
