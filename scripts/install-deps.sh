#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/debian-packages.txt (needs root or sudo).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t packages < <(grep -v -E '^\s*(#|$)' "$here/debian-packages.txt")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "All build dependencies are installed."; exit 0; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# firewalld is only run by the tests, inside a private network namespace: masked before it is
# installed, it never starts on this machine's own network (undo: systemctl unmask firewalld.service).
if [[ " ${missing[*]} " == *" firewalld "* ]]; then
    $sudo systemctl mask firewalld.service
fi
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
