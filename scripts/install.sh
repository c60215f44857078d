#!/usr/bin/env bash
# Builds the Debian package in build/package and installs it with apt (root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUARNEL_BUILD_TESTS=OFF -DQUARNEL_BUILD_BENCH=OFF
cmake --build build/package
rm -f build/package/quarnel_*.deb
(cd build/package && cpack -G DEB)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get install -y "$PWD"/build/package/quarnel_*.deb
