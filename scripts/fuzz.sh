#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given number of seconds (default 60),
# starting from its seed corpus in fuzz/<area>/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz
cmake --build --preset fuzz
shopt -s nullglob
for target in build/fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    seeds=(fuzz/*/corpus/"$name")
    work=$(mktemp -d)
    echo "-- $name (${seconds}s)"
    "$target" -max_total_time="$seconds" -max_len=1500 -print_final_stats=0 "$work" "${seeds[@]}" 2>&1 | tail -n 2
    rm -rf "$work"
done
