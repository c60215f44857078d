#!/usr/bin/env bash
# A change made with the tool's own frames is kept in the state file and still there after the
# simulator restarts: one harness run configures, a second one searches.
set -u
harness="$1"
sim="$2"
client="$3"
scratch="$(mktemp -d)"
trap 'rm -rf -- "$scratch"' EXIT
state="$scratch/state.json"

"$harness" --gateway-cmd "$sim --v2 2 --v1 1 --seed 3 --password kode --state $state --log \$QUARNEL_NETNS_DIR/sim.log" \
    -- "$client" configure --adapter 1 --password kode --description "Lager øst"
status=$?
[[ $status -eq 0 ]] || exit "$status"

[[ "$(stat -c %a "$state")" == 600 ]] || {
    echo "FAIL: the state file is readable by others" >&2
    exit 1
}
if grep -q '"kode"' "$state" && grep -q '"protocol": "v2"' "$state" && ! grep -q passwordHash "$state"; then
    echo "FAIL: v2 password kept in clear" >&2
    exit 1
fi

"$harness" --gateway-cmd "$sim --v2 5 --state $state --log \$QUARNEL_NETNS_DIR/sim.log" \
    -- "$client" search --adapter 1 --expect-v1 1 --expect-v2 2 --expect-description "Lager øst"
