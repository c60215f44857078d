#!/usr/bin/env bash
# Makes Qt for 64-bit Windows (qtbase only) from Debian's own qt6-base source package with Debian's
# MinGW-w64, and prints the folder it lives in (the only line on stdout; messages go to stderr).
#
#   scripts/build-qt-windows.sh            reuse, unpack from the cache, or build
#   scripts/build-qt-windows.sh --rebuild  build from source even when a cache tarball is there
#
# Debian ships no Qt for Windows. The version is the host's Qt (qt6-base-dev), because the host's
# moc, rcc and uic generate code for the Windows build. Everything goes into one folder per Qt
# version outside the clone, so a build for another version is never picked up:
#   ${QUARNEL_QT_WINDOWS_ROOT:-${XDG_CACHE_HOME:-~/.cache}/quarnel}/qt6-mingw-<version>/
# A prebuilt tarball of exactly these settings is used when it lies in QUARNEL_QT_WINDOWS_CACHE or
# in ../shared/cache beside the clone (where CI keeps it). How long it took and how large the
# result is goes into build-info.txt in that folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "build-qt-windows: $*" >&2; }

rebuild=0
[ "${1:-}" = --rebuild ] && rebuild=1

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | sed -E 's/^[0-9]+://; s/[+~-].*//')
[ -n "$version" ] || { say "qt6-base-dev is not installed: the host's Qt tools are needed"; exit 1; }

root=${QUARNEL_QT_WINDOWS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/quarnel}
prefix=$root/qt6-mingw-$version
stamp=$prefix/build-info.txt
tarball=qt6-mingw-$version-x86_64.tar.xz

if [ "$rebuild" -eq 0 ] && [ -f "$stamp" ] && [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    say "reusing $prefix ($(grep -m1 '^source:' "$stamp" | cut -d' ' -f2-))"
    echo "$prefix"
    exit 0
fi

mkdir -p "$root"
exec 9>"$root/.qt6-mingw-$version.lock"
flock 9 # two builds at once would write into one folder
rm -rf "$prefix"
started=$(date +%s)

cache=""
for dir in "${QUARNEL_QT_WINDOWS_CACHE:-}" "$repo/../shared/cache"; do
    [ -n "$dir" ] && [ -f "$dir/$tarball" ] && { cache=$dir/$tarball; break; }
done

if [ "$rebuild" -eq 0 ] && [ -n "$cache" ]; then
    say "unpacking $cache into $root"
    tmp=$(mktemp -d "$root/.unpack.XXXXXX")
    tar -xJf "$cache" -C "$tmp"
    [ -d "$tmp/qt6-mingw-$version" ] || { say "$cache does not hold qt6-mingw-$version/"; exit 1; }
    mv "$tmp/qt6-mingw-$version" "$prefix"
    rmdir "$tmp"
    source="prebuilt $cache"
else
    work=$root/qt6-mingw-$version.build
    rm -rf "$work"
    mkdir -p "$work"
    say "no prebuilt Qt for Windows $version: building it from Debian's source in $work"

    # apt-get source needs a deb-src line. Add one beside the machine's own deb source, for this
    # step only, and take it away again afterwards (also when the download fails).
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    srclist=/etc/apt/sources.list.d/quarnel-qt-windows-src.sources
    remove_src() {
        $sudo rm -f "$srclist"
        $sudo apt-get update -qq || true
    }
    if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
        say "adding the deb-src source $srclist for apt-get source; removed again afterwards"
        trap remove_src EXIT
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
            "Suites: $(. /etc/os-release && echo "$VERSION_CODENAME")" "Components: main" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$srclist" >/dev/null
        $sudo apt-get update -qq
    fi
    # The same Debian revision as the host's Qt; dpkg-dev unpacks it (no build dependencies needed).
    command -v dpkg-source >/dev/null || $sudo apt-get install -y -qq --no-install-recommends dpkg-dev
    (cd "$work" && apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)") >&2
    if [ -f "$srclist" ]; then remove_src; trap - EXIT; fi
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    [ -n "$src" ] || { say "apt-get source left no qt6-base folder in $work"; exit 1; }

    # Qt's own qt.toolchain.cmake names the toolchain it was built with, so it stays beside the
    # result. The project does not load it: its own toolchain file finds this Qt.
    mkdir -p "$prefix/share/quarnel"
    toolchain=$prefix/share/quarnel/mingw-w64-x86_64-qt.cmake
    printf '%s\n' "set(CMAKE_SYSTEM_NAME Windows)" "set(CMAKE_SYSTEM_PROCESSOR x86_64)" \
        "set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)" \
        "set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)" \
        "set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)" \
        "set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)" \
        "set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)" \
        "set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)" \
        "set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)" \
        "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)" >"$toolchain"
    # Only qtbase's libraries go in: Core, Gui, Widgets, Network, PrintSupport and Test, the
    # Windows platform plugin and styles. No SQL, OpenGL, D-Bus, Concurrent or XML: the program
    # uses none. Tablet events off: Debian's MinGW has no wintab.h.
    cmake -S "$src" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dbus=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF >&2
    [ "${QUARNEL_QT_CONFIGURE_ONLY:-0}" = 1 ] && { say "configured only, in $work/build"; exit 0; }
    cmake --build "$work/build" --parallel "${QUARNEL_QT_JOBS:-2}" >&2
    cmake --install "$work/build" >&2
    find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} + >&2
    rm -rf "$work"
    source="built from Debian's qt6-base $(dpkg-query -W -f='${Version}' qt6-base-dev) source"
fi

seconds=$(($(date +%s) - started))
size=$(du -sh "$prefix" | cut -f1)
{
    echo "source: $source"
    echo "took: ${seconds}s"
    echo "size: $size"
    echo "made: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
} >"$stamp"
say "Qt for Windows $version in $prefix: $source, ${seconds}s, $size"
echo "$prefix"
