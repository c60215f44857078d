#!/usr/bin/env bash
# scan --watch against a gateway that starts late, comes back with another description, and stops:
# it must be told as appeared, changed and disappeared, and the watch must end cleanly on SIGTERM.
# The rounds before the gateway starts tell on standard error that nothing answered, once.
# Runs inside tests/netns/netns-run (the gateway side is QUARNEL_GW_NETNS).
set -eu
cli=$1
sim=$2
dir=$(mktemp -d)
sim_pid=""
watch_pid=""
cleanup() {
    [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null
    [[ -n "$watch_pid" ]] && kill "$watch_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

"$sim" --print-fleet --v1 1 --v2 0 --pt44 0 --rq13 0 --seed 7 >"$dir/first.json"
sed 's/"description": "[^"]*"/"description": "Omdøbt"/' "$dir/first.json" >"$dir/renamed.json"
mac=$(sed -n 's/.*"mac": "\([^"]*\)".*/\1/p' "$dir/first.json")

start_gateway() {
    QUARNEL_NETNS="$QUARNEL_GW_NETNS" ip netns exec "$QUARNEL_GW_NETNS" "$sim" --fleet "$1" --address "$QUARNEL_GW_IP1" >>"$dir/sim" 2>&1 &
    sim_pid=$!
}
stop_gateway() {
    kill "$sim_pid"
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
}
# Waits until the watch has written a line with all of the given texts.
wait_for() {
    for _ in $(seq 100); do
        if grep "$mac" "$dir/out" | grep -F "$1" | grep -qF "$2"; then
            return 0
        fi
        sleep 0.1
    done
    echo "no line with $1 and $2; the simulator said:" >&2
    cat "$dir/sim" "$dir/err" >&2
    echo "the watch wrote:" >&2
    cat "$dir/out" >&2
    exit 1
}

"$cli" scan --watch --interval 1 --format json >"$dir/out" 2>"$dir/err" &
watch_pid=$!
# A second's interval is shorter than the view's own wait for an answer: the rounds say it.
for _ in $(seq 40); do
    grep -q "Ingen svar fra gateway." "$dir/err" && break
    sleep 0.1
done
sleep 1.2
if [[ $(grep -c "Ingen svar fra gateway." "$dir/err") -ne 1 ]]; then
    echo "two quiet rounds did not tell once that nothing answered; standard error:" >&2
    cat "$dir/err" >&2
    exit 1
fi
start_gateway "$dir/first.json"
wait_for '"event":"appeared"' '"description":"Port øst 8"'
stop_gateway
start_gateway "$dir/renamed.json"
wait_for '"event":"changed"' '"description":"Omdøbt"'
stop_gateway
wait_for '"event":"disappeared"' '"mac"'

kill -TERM "$watch_pid"
status=0
wait "$watch_pid" || status=$?
watch_pid=""
if [[ $status -ne 0 ]]; then
    echo "the watch ended with $status on SIGTERM" >&2
    cat "$dir/err" >&2
    exit 1
fi
# Every line is one JSON object with a time stamp.
if grep -v '^{"adapter":.*"time":"[0-9T:+Z-]*"}$' "$dir/out"; then
    echo "lines above are not one stamped JSON object each" >&2
    exit 1
fi
echo "scan --watch: appeared, changed and disappeared told"
