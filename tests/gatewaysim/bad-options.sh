#!/usr/bin/env bash
# Every option the simulator cannot use is refused by name, with a non-zero exit, before it
# opens anything (--print-fleet never opens a socket).
set -u
sim="$1"
status=0
check() { # option-named-in-the-error args...
    local named="$1"
    shift
    local out code
    out="$("$sim" --print-fleet "$@" 2>&1 >/dev/null)"
    code=$?
    if [[ $code -eq 0 || "$out" != *"$named"* ]]; then
        echo "FAIL: $* -> exit $code, '$out'"
        status=1
    fi
}
check --loss --loss nan
check --loss --loss -0.5
check --loss --loss 1.5
check --seed --seed abc
check --seed --seed -1
check --seed --seed 18446744073709551616
check --v1 --v1 -3
check "at most 61440" --v1 40000 --v2 30000
exit $status
