#!/usr/bin/env bash
# Runs the burst benchmark for 500, 2000 and 5000 gateways, each in a private test network of its
# own with a simulated fleet of that size (half v1, half v2): Quarnel's receiving side and the
# naive C receiver, as root and as an ordinary user (burst-rounds.sh).
#   bench/discovery/run-burst.sh BUILD_DIR [N...]
set -eu
build="${1:?usage: run-burst.sh BUILD_DIR [N...]}"
shift
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(500 2000 5000)
here="$(cd -- "$(dirname -- "$0")" && pwd)"
harness="$here/../../tests/netns/netns-run"
status=0
for n in "${sizes[@]}"; do
    v1=$((n / 2))
    v2=$((n - v1))
    "$harness" --gateway-cmd "$build/bin/quarnel-gatewaysim --v1 $v1 --v2 $v2 --seed 7" -- \
        "$here/burst-rounds.sh" "$build" "$n" || status=$?
done
exit "$status"
