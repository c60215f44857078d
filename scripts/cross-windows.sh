#!/usr/bin/env bash
# Cross-builds Quarnel for 64-bit Windows with MinGW-w64 (preset windows-cross): Qt for Windows
# from scripts/build-qt-windows.sh (cached per Qt version), quarnel.exe, quarnel-cli.exe, the
# tests of the cores and the Windows backends, and the installer quarnel-<version>-setup.exe.
# Then, under wine and only inside the private test network: the tests, and the installer tried
# against the Linux simulator (scripts/windows-wine-tryout.sh) when SIMULATOR is given.
#
#   scripts/cross-windows.sh [SIMULATOR]
#
# Without wine or without the private network it says so and checks the build only.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=windows-cross
build=build/$preset
sim=${1:-}

QUARNEL_QT_WINDOWS=$(scripts/build-qt-windows.sh)
export QUARNEL_QT_WINDOWS

cmake --preset "$preset"
cmake --build --preset "$preset" --parallel 2
cmake --build --preset "$preset" --target installer
setup=$(ls "$build"/quarnel-*-setup.exe)
echo "cross-windows: $setup ($(du -h "$setup" | cut -f1))"

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || true
if [ -z "$wine" ]; then
    echo "cross-windows: wine64 is not installed: compiled and linked only, no test ran"
    exit 0
fi
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver

# Wine makes sockets in its server process, and a server started outside would serve the
# programs inside too: the prefix is made, and every test runs, within one private network, whose
# server is ended before it closes.
echo "cross-windows: the Windows tests under $("$wine" --version 2>/dev/null || echo wine), in the private test network"
status=0
tests/netns/netns-run --timeout 30 -- env WINE="$wine" WINESERVER="$wineserver" PRESET="$preset" \
    WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" bash -c '
        trap "\"\$WINESERVER\" -k 2>/dev/null || true" EXIT
        if ! timeout 300 "$WINE" wineboot --init >/dev/null 2>&1; then
            echo "cross-windows: wine does not start here: compiled and linked only, no test ran"
            exit 0
        fi
        ctest --preset "$PRESET" --timeout 300' || status=$?
if [ "$status" -eq 77 ]; then
    echo "cross-windows: no private test network here: the Windows programs did not run"
    exit 0
fi
[ "$status" -eq 0 ] || exit "$status"

if [ -n "$sim" ]; then
    echo "cross-windows: the installer under wine against the simulator"
    status=0
    scripts/windows-wine-tryout.sh "$setup" "$sim" "$build/wine-tryout/main-window.png" || status=$?
    if [ "$status" -eq 77 ]; then
        echo "cross-windows: the installer was not tried: no private test network or wine here"
    elif [ "$status" -ne 0 ]; then
        exit "$status"
    fi
fi
