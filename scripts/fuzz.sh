#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given number of seconds (default 60),
# starting from its seed corpus in fuzz/<area>/corpus/<target>/ and with its dictionary
# fuzz/<area>/<target>.dict where it has one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz
cmake --build --preset fuzz
shopt -s nullglob
for target in build/fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    seeds=(fuzz/*/corpus/"$name")
    dict=(fuzz/*/"$name".dict)
    options=()
    if ((${#dict[@]})); then
        options+=(-dict="${dict[0]}")
    fi
    work=$(mktemp -d)
    echo "-- $name (${seconds}s)"
    "$target" -max_total_time="$seconds" -max_len=1500 -print_final_stats=0 "${options[@]}" "$work" "${seeds[@]}" 2>&1 | tail -n 2
    rm -rf "$work"
done
