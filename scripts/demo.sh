#!/usr/bin/env bash
# Starts Quarnel against a simulated site of about twenty gateways inside a private test network,
# so you can see it work without any hardware and without a single datagram reaching your network.
#
#   scripts/demo.sh                               on your own desktop
#   scripts/demo.sh --headless --screenshot FILE  on a virtual screen: writes a PNG and exits
#   scripts/demo.sh [options] -- SIMULATOR OPTIONS   your own fleet, e.g. -- --v2 40 --password 1234
#
# Options, in any order:
#   --headless         run on a virtual screen (Xvfb) instead of your desktop; needs --screenshot
#   --screenshot FILE  once the first search has listed the gateways, write the window to FILE (PNG)
#   --screen WxH       the virtual screen's size (default 1280x1024)
#   --rebuild          build again even when a build is there
#
# The private network is a pair of network namespaces (tests/netns/netns-run), so it needs root:
# run it as yourself and it asks sudo. It builds only when nothing is built (as you, never as
# root), installs only missing packages, and runs Quarnel as you, on your display.
# The demo site: tools/gatewaysim/FleetDemo.json; its protected gateways' password is "demo".
set -euo pipefail

usage() {
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
}

headless=0
screenshot=""
screen="1280x1024"
rebuild=0
fleet=()
original=("$@")
while [[ $# -gt 0 ]]; do
    case "$1" in
    --headless) headless=1 ;;
    --screenshot)
        [[ $# -ge 2 ]] || { echo "demo.sh: --screenshot needs a file name" >&2; exit 2; }
        screenshot="$2"
        shift
        ;;
    --screen)
        [[ $# -ge 2 && "$2" =~ ^[0-9]+x[0-9]+$ ]] || { echo "demo.sh: --screen takes WIDTHxHEIGHT" >&2; exit 2; }
        screen="$2"
        shift
        ;;
    --rebuild) rebuild=1 ;;
    -h | --help)
        usage
        exit 0
        ;;
    --)
        shift
        fleet=("$@")
        break
        ;;
    *)
        echo "demo.sh: unknown option $1 (simulator options go after --)" >&2
        usage >&2
        exit 2
        ;;
    esac
    shift
done
if [[ $headless -eq 1 && -z "$screenshot" ]]; then
    echo "demo.sh: --headless shows nothing on your screen; give --screenshot FILE to see the result" >&2
    exit 2
fi
# The picture goes where the caller meant, wherever this script runs from.
[[ -z "$screenshot" || "$screenshot" == /* ]] || screenshot="$PWD/$screenshot"

if [[ $(id -u) -ne 0 ]]; then
    exec sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR "$0" "${original[@]}"
fi

cd "$(dirname "$0")/.."
# Whoever called sudo builds and sees the demo; root only makes the network.
user="${SUDO_USER:-root}"
uid=$(id -u "$user")
gid=$(id -g "$user")
home=$(getent passwd "$user" | cut -d: -f6)
as_user() {
    if [[ "$user" == root ]]; then
        "$@"
    else
        setpriv --reuid="$uid" --regid="$gid" --init-groups -- env HOME="$home" USER="$user" LOGNAME="$user" "$@"
    fi
}

bin="$PWD/build/default/bin"
if [[ $rebuild -eq 1 || ! -x "$bin/quarnel" || ! -x "$bin/quarnel-gatewaysim" ]]; then
    scripts/install-deps.sh
    as_user cmake --preset default >/dev/null
    as_user cmake --build --preset default --target quarnel quarnel-gatewaysim
else
    # Built already: only what the private network and the virtual screen need.
    needed=(iproute2)
    [[ $headless -eq 0 ]] || needed+=(xvfb xauth x11-apps xdotool netpbm)
    missing=()
    for p in "${needed[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
fi

if [[ ${#fleet[@]} -eq 0 ]]; then
    fleet=(--fleet "$PWD/tools/gatewaysim/FleetDemo.json")
fi
printf -v gateway_cmd '%q ' "$bin/quarnel-gatewaysim" "${fleet[@]}"

# shellcheck disable=SC2016  # expanded inside the private network, not here
# Runs inside the private network's tool side: Quarnel as the user, and for a screenshot the
# wait for the first search and the picture of the main window.
inner='
set -u
xauth_copy=""
if [[ -n "${XAUTHORITY:-}" && -r "$XAUTHORITY" && "$DEMO_USER" != root ]]; then
    # The virtual screen'"'"'s key lives in the harness'"'"'s private folder; the user gets a copy.
    xauth_copy=$(mktemp /tmp/quarnel-demo-xauth.XXXXXX)
    cat "$XAUTHORITY" >"$xauth_copy"
    chown "$DEMO_UID:$DEMO_GID" "$xauth_copy"
fi
run_quarnel() {
    local env=(DISPLAY="$DISPLAY" HOME="$DEMO_HOME" USER="$DEMO_USER" LOGNAME="$DEMO_USER")
    [[ -n "$xauth_copy" ]] && env+=(XAUTHORITY="$xauth_copy")
    [[ -z "$xauth_copy" && -n "${XAUTHORITY:-}" ]] && env+=(XAUTHORITY="$XAUTHORITY")
    [[ -n "${XDG_RUNTIME_DIR:-}" ]] && env+=(XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
    [[ -n "${WAYLAND_DISPLAY:-}" ]] && env+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
    if [[ "$DEMO_USER" == root ]]; then
        env "${env[@]}" "$DEMO_BIN/quarnel"
    else
        setpriv --reuid="$DEMO_UID" --regid="$DEMO_GID" --init-groups -- env -i PATH=/usr/bin:/bin "${env[@]}" "$DEMO_BIN/quarnel"
    fi
}
if [[ -z "$DEMO_SCREENSHOT" ]]; then
    run_quarnel
    status=$?
    [[ -z "$xauth_copy" ]] || rm -f "$xauth_copy"
    exit $status
fi
# Quarnel'"'"'s own messages are shown only when no picture comes of it.
log=$(mktemp /tmp/quarnel-demo-log.XXXXXX)
run_quarnel 2>"$log" &
pid=$!
window=""
for _ in $(seq 1 200); do
    sleep 0.1
    kill -0 "$pid" 2>/dev/null || { echo "demo.sh: Quarnel ended early" >&2; cat "$log" >&2; exit 1; }
    xdotool search --onlyvisible --name "^Søg efter gateways$" >/dev/null 2>&1 && continue
    window=$(xdotool search --onlyvisible --name "^Quarnel - " 2>/dev/null | head -n1)
    [[ -n "$window" ]] && break
done
status=1
if [[ -n "$window" ]]; then
    sleep 1.5 # the list is rebuilt on the next refresh ticks
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$DEMO_SCREENSHOT" && status=0
    chown "$DEMO_UID:$DEMO_GID" "$DEMO_SCREENSHOT" 2>/dev/null
    echo "demo.sh: wrote $DEMO_SCREENSHOT"
else
    echo "demo.sh: the main window did not show" >&2
    cat "$log" >&2
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -f "$log"
[[ -z "$xauth_copy" ]] || rm -f "$xauth_copy"
exit $status
'

gui_flag=()
[[ $headless -eq 0 ]] || gui_flag=(--gui)
export DEMO_USER="$user" DEMO_UID="$uid" DEMO_GID="$gid" DEMO_HOME="$home" DEMO_BIN="$bin"
export DEMO_SCREENSHOT="$screenshot"
export QUARNEL_XVFB_SCREEN="${screen}x24"
if [[ $headless -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "demo.sh: no display to show Quarnel on: run scripts/demo.sh as yourself (it asks sudo and keeps" >&2
    echo "your display), or try --headless --screenshot FILE" >&2
    exit 2
fi
exec tests/netns/netns-run "${gui_flag[@]}" --gateway-cmd "$gateway_cmd" -- bash -c "$inner"
