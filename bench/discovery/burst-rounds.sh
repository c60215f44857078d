#!/usr/bin/env bash
# One fleet size, inside the private test network (run-burst.sh starts it there): the burst as
# Quarnel's view receives it and as the naive C receiver does with the same buffer size, as root
# and as an ordinary user (setpriv drops root), with the buffer Quarnel asks for and with what
# stock Debian lets an ordinary user have.
#   burst-rounds.sh BUILD_DIR N
set -u
build="$1"
n="$2"
asked=16777216 # what Quarnel asks for; an ordinary user gets at most net.core.rmem_max
stock=212992   # net.core.rmem_max of a stock Debian system
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --)

naive() { # BUFFER [COMMAND PREFIX...]
    local buffer="$1"
    shift
    "$@" "$build/bin/bench_naive_receiver" "$buffer" &
    local receiver=$!
    sleep 0.5
    "$build/bin/bench_discovery_burst" --trigger-only
    wait "$receiver"
}

status=0
rounds=("root $asked" "user $asked" "user $stock")
for round in "${rounds[@]}"; do
    read -r who buffer <<<"$round"
    prefix=()
    [[ $who == user ]] && prefix=("${as_user[@]}")
    "${prefix[@]}" "$build/bin/bench_discovery_burst" --expect "$n" --buffer "$buffer" || status=1
    naive "$buffer" "${prefix[@]}"
done
exit "$status"
