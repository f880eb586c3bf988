#!/usr/bin/env bash
# Makes the release packages (scripts/package.sh) and tests them as users get
# them: the Debian package installed on this machine and removed again (root
# or sudo), the tarball, and, when the Windows tools are set up, the installer
# run silently in a throw-away Wine prefix and uninstalled again. The loaders
# are the host tests of build-tests/ and build-windows/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/package.sh" "$@"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")
dist="$root/dist"

linux="$root/build-tests"
cmake -G Ninja -S "$root" -B "$linux" >/dev/null
cmake --build "$linux" --target qo_host_tests
bash "$root/tests/packaging/DebianPackageTest.sh" "$dist/quellor_${version}_amd64.deb" \
    "$dist/quellor-$version-linux-x86_64.tar.gz" "$linux/tests/qo_host_tests"

installer="$dist/Quellor-$version-Windows-x64-Setup.exe"
[ -f "$installer" ] || exit 0
windows="$root/build-windows"
(
    source "$root/scripts/wine.sh"
    # The build runs JUCE's manifest helper under Wine in a prefix of its own.
    qo_wine_prefix "$windows/wine-prefix"
    trap '"$wine_bin/wineserver" -k 2>/dev/null || true' EXIT
    cmake --build "$windows" --target qo_host_tests
)
bash "$root/tests/packaging/WindowsInstallerTest.sh" "$installer" "$windows/out" "$windows/tests/qo_host_tests.exe" "$version"
