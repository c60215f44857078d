#!/usr/bin/env bash
# Cross-compiles for 64-bit Windows with MinGW-w64 (preset windows-cross): the libraries without
# Qt, the Windows backends and their tests. The tests then run under wine when wine starts here,
# the socket test inside the private test network; otherwise compiling and linking is the check.
# Qt for Windows is not packaged for Debian, so nothing that needs Qt is built here.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=windows-cross
build=build/$preset

cmake --preset "$preset"
cmake --build --preset "$preset"

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || true
if [ -z "$wine" ]; then
    echo "cross-windows: wine64 is not installed: compiled and linked only, no test ran"
    exit 0
fi

export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all
stop_wine() { "$(dirname "$wine")/wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT
# The first start makes the prefix; make it before the tests start side by side.
if ! timeout 300 "$wine" wineboot --init >/dev/null 2>&1 \
    || ! timeout 60 "$wine" "$build/bin/test_platform.exe" --gtest_list_tests >/dev/null 2>&1; then
    echo "cross-windows: wine does not start here: compiled and linked only, no test ran"
    exit 0
fi

# Wine makes sockets in its server process: end the one started above, so the tests start theirs
# inside the private test network.
stop_wine

echo "cross-windows: running the Windows tests under $("$wine" --version 2>/dev/null || echo wine)"
status=0
tests/netns/netns-run -- ctest --preset "$preset" || status=$?
if [ "$status" -eq 77 ]; then
    echo "cross-windows: no private test network here: the socket test is skipped"
    ctest --preset "$preset" -LE netns
elif [ "$status" -ne 0 ]; then
    exit "$status"
fi
