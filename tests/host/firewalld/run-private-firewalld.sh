#!/usr/bin/env bash
# Runs a command against a real firewalld that lives only in this private test network: its
# own system bus (a dbus-daemon with its own configuration and socket), a stand-in polkit, and
# firewalld's configuration in a scratch folder bound over /etc/firewalld in a private mount
# namespace. The firewall rules firewalld makes belong to this network namespace alone.
#
#   run-private-firewalld.sh COMMAND [ARGS...]     (inside tests/netns/netns-run)
#
# The command sees DBUS_SYSTEM_BUS_ADDRESS (firewalld's bus), QUARNEL_EMPTY_BUS_ADDRESS (a bus
# without firewalld), QUARNEL_POLKIT_ANSWER (the polkit actions granted; see fake-polkit.py),
# QUARNEL_POLKIT_CALLS (the questions polkit was asked) and
# QUARNEL_FIREWALLD_IF (the interface to judge). Exit: the command's; 77 when firewalld or
# dbus-daemon is missing; 125 when this is not a private network namespace or firewalld fails.
set -u
here="$(cd "$(dirname "$0")" && pwd)"

# Never the machine's own network: firewalld would rewrite its firewall.
if [[ "$(readlink /proc/self/ns/net)" == "$(readlink /proc/1/ns/net)" ]]; then
    echo "run-private-firewalld: refusing to start firewalld outside a private network namespace" >&2
    exit 125
fi
# firewalld and the stand-in polkit need the Debian Python with its D-Bus modules.
python=/usr/bin/python3
for tool in firewalld dbus-daemon dbus-send "$python" unshare; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "run-private-firewalld: SKIP: $tool is not installed" >&2
        exit 77
    }
done
"$python" -c 'import dbus, gi' 2>/dev/null || {
    echo "run-private-firewalld: SKIP: python3-dbus or python3-gi is not installed" >&2
    exit 77
}

if [[ "${QUARNEL_FIREWALLD_MOUNTS:-}" != private ]]; then
    QUARNEL_FIREWALLD_MOUNTS=private exec unshare --mount --propagation private -- "$0" "$@"
fi

work="$(mktemp -d "${QUARNEL_NETNS_DIR:-/tmp}/firewalld.XXXXXX")"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT

mkdir -p "$work/etc/services" "$work/empty"
cp "$here/gateway-replies.xml" "$work/etc/services/"
mkdir -p "$work/run" /run/firewalld
mount --bind "$work/etc" /etc/firewalld || exit 125
mount --bind "$work/run" /run/firewalld || exit 125

start_bus() { # name: a dbus-daemon of type system on its own socket
    cat >"$work/$1.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/$1.socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$work/$1.conf" --nofork --nopidfile 2>"$work/$1.log" &
    pids+=($!)
    for _ in $(seq 1 50); do
        [[ -S "$work/$1.socket" ]] && return 0
        sleep 0.1
    done
    echo "run-private-firewalld: the $1 bus did not start" >&2
    exit 125
}

start_bus firewalld
start_bus empty
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/firewalld.socket"
export QUARNEL_EMPTY_BUS_ADDRESS="unix:path=$work/empty.socket"
export QUARNEL_POLKIT_ANSWER="$work/polkit-answer"
export QUARNEL_POLKIT_CALLS="$work/polkit-calls"
export QUARNEL_FIREWALLD_IF="${QUARNEL_TOOL_IF1:-lo}"
# Reading firewalld's state takes the configuration right; the command sets its own answers.
printf '%s\n' org.fedoraproject.FirewallD1.config >"$QUARNEL_POLKIT_ANSWER"

"$python" "$here/fake-polkit.py" 2>"$work/polkit.log" &
pids+=($!)
firewalld --nofork --nopid ${QUARNEL_FIREWALLD_DEBUG:+--debug=3} --system-config "$work/etc" --log-target file --log-file "$work/firewalld.log" \
    >"$work/firewalld.out" 2>&1 &
pids+=($!)

# firewalld owns its name before it has set up its zones; its state says when it is done.
state=""
for _ in $(seq 1 300); do
    state="$(dbus-send --system --print-reply --dest=org.fedoraproject.FirewallD1 /org/fedoraproject/FirewallD1 \
        org.freedesktop.DBus.Properties.Get string:org.fedoraproject.FirewallD1 string:state 2>/dev/null |
        sed -n 's/.*string "\(.*\)"/\1/p')"
    [[ "$state" == RUNNING ]] && break
    sleep 0.1
done
if [[ "$state" != RUNNING ]]; then
    echo "run-private-firewalld: firewalld did not come up (state '$state'); its log:" >&2
    sed 's/^/  | /' "$work/firewalld.log" "$work/firewalld.out" >&2 2>/dev/null
    exit 125
fi

"$@"
status=$?
if [[ $status -ne 0 ]]; then
    echo "run-private-firewalld: firewalld's log:" >&2
    tail -n 30 "$work/firewalld.log" "$work/polkit.log" | grep -v 'python-nftables' | sed 's/^/  | /' >&2
fi
exit "$status"
