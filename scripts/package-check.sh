#!/usr/bin/env bash
# Checks what a built tree installs and packages:
#   1. the desktop entry and the AppStream metadata validate, as installed;
#   2. cpack builds the Debian package;
#   3. with --fresh-root: the package installs with dpkg -i into a fresh Debian 12 root made by
#      debootstrap (after only the packages its Depends line names), quarnel-cli --help runs from
#      the installed path there, and quarnel starts offscreen (inside the private test network,
#      as it searches at once).
# Step 3 needs root, debootstrap and the Debian mirror, and takes about ten minutes on two busy
# cores (debootstrap alone five), so CI runs steps 1 and 2 only. It is skipped with a message
# where debootstrap cannot make a root. Everything lands under BUILD_DIR/package-check; the
# debootstrap result is kept there as a tar file for the next run.
#
#   scripts/package-check.sh [--fresh-root] [BUILD_DIR]   (default build/default, already built)
set -euo pipefail
cd "$(dirname "$0")/.."

fresh_root=0
if [ "${1:-}" = "--fresh-root" ]; then
    fresh_root=1
    shift
fi
build=$(realpath "${1:-build/default}")
stage=$build/package-check
mkdir -p "$stage"

echo "== package-check: install and validate"
rm -rf "$stage/install"
DESTDIR="$stage/install" cmake --install "$build" --prefix /usr >/dev/null
desktop-file-validate "$stage"/install/usr/share/applications/*.desktop
appstreamcli validate --no-net "$stage"/install/usr/share/metainfo/*.metainfo.xml

echo "== package-check: cpack -G DEB"
rm -rf "$stage/deb"
(cd "$build" && cpack -G DEB -B "$stage/deb" >/dev/null)
deb=$(ls "$stage"/deb/quarnel_*.deb)
echo "built $(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

conffiles=$(dpkg-deb -I "$deb" conffiles)
[ "$conffiles" = /etc/sysctl.d/60-quarnel.conf ] || { echo "package-check: conffiles: $conffiles" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "package-check: no shlibdeps Depends" >&2; exit 1; }
if [ "$fresh_root" -eq 0 ]; then
    echo "package-check: passed (without the fresh-root install: --fresh-root)"
    exit 0
fi

echo "== package-check: dpkg -i into a fresh Debian 12 root"
if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
    echo "package-check: SKIP: needs root and debootstrap"
    exit 0
fi
# The mirror apt already uses here.
mirror=$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | head -1 || true)
[ -n "$mirror" ] || mirror=$(grep -h -m1 -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

root=$stage/root
pristine=$stage/bookworm-minbase.tar
rm -rf "$root"
if [ ! -f "$pristine" ]; then
    # A pristine root, kept in the build folder for the next run of the check.
    if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$stage/debootstrap.log" 2>&1; then
        echo "package-check: SKIP: debootstrap could not make a root (see $stage/debootstrap.log)"
        rm -rf "$root"
        exit 0
    fi
    tar -C "$root" -cf "$pristine" .
else
    mkdir -p "$root"
    tar -C "$root" -xf "$pristine"
fi
cleanup() { rm -rf "$root"; }
trap cleanup EXIT

# No /proc in the root: the package's install script then leaves this machine's kernel settings
# alone (it raises the receive-buffer ceiling only where /proc is there to read).
for fs in proc sys; do
    if mountpoint -q "$root/$fs"; then umount "$root/$fs"; fi
done
in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root \
        DEBIAN_FRONTEND=noninteractive "$@"
}
cp /etc/resolv.conf "$root/etc/resolv.conf"
depends=$(dpkg-deb -f "$deb" Depends | sed -e 's/([^)]*)//g' -e 's/,/ /g')
in_root apt-get update -qq
# shellcheck disable=SC2086
in_root apt-get install -y -qq --no-install-recommends $depends >/dev/null
cp "$deb" "$root/tmp/"
in_root dpkg -i "/tmp/$(basename "$deb")"
in_root dpkg-query -W -f='${Status}\n' quarnel | grep -qx "install ok installed"
in_root test -f /etc/sysctl.d/60-quarnel.conf
in_root /usr/bin/quarnel-cli --help | grep -q "quarnel-cli scan"
echo "quarnel-cli --help runs from /usr/bin in the fresh root"

# quarnel searches as soon as it is up: start it only inside the private test network. Still
# running after a few seconds (timeout's 124) is a start; an exit before that is a failure.
status=0
tests/netns/netns-run -- chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/root \
    QT_QPA_PLATFORM=offscreen timeout 8 /usr/bin/quarnel >"$stage/quarnel.log" 2>&1 || status=$?
case $status in
124) echo "quarnel started offscreen in the fresh root and ran until stopped" ;;
77) echo "package-check: SKIP: no private test network here: quarnel not started" ;;
*)
    echo "package-check: quarnel ended with $status in the fresh root:" >&2
    cat "$stage/quarnel.log" >&2
    exit 1
    ;;
esac
echo "package-check: passed"
