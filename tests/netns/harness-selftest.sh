#!/usr/bin/env bash
# Checks the private test network harness: it passes the command's exit status through,
# leaves no namespace and no process behind (after success, failure, a broken gateway
# command and an interrupt), and the guard tells the inside from the outside.
set -u
harness="$1"
probe="${QUARNEL_GUARD_PROBE:-}"
scratch="$(mktemp -d)"
trap 'rm -rf -- "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

namespaces_of() { # file holding a namespace name; prints the run's namespaces still present
    local name
    name="$(cat "$1" 2>/dev/null)"
    [[ -n "$name" ]] || return 0
    ip netns list | awk '{print $1}' | grep -F "${name%[tg]}" || true
}

expect_clean() { # label file
    local left
    left="$(namespaces_of "$2")"
    [[ -s "$2" ]] || fail "$1: the command never ran"
    [[ -z "$left" ]] || fail "$1: namespaces left behind: $left"
}

# Exit statuses pass through, including failure; nothing is left behind either way.
for code in 0 3; do
    "$harness" -- bash -c "echo \$QUARNEL_NETNS >$scratch/ns.$code; exit $code"
    status=$?
    if [[ $status -eq 77 ]]; then
        echo "SKIP: the harness cannot create namespaces here" >&2
        exit 77
    fi
    [[ $status -eq $code ]] || fail "exit $code came back as $status"
    expect_clean "exit $code" "$scratch/ns.$code"
done

# The variables describe both adapters with --adapters 2.
"$harness" --adapters 2 -- bash -c "echo \$QUARNEL_NETNS >$scratch/ns.vars;
    [[ \$QUARNEL_TOOL_IP2 == 198.51.100.1 && \$QUARNEL_GW_IP2 == 198.51.100.2 ]] &&
    ip -br addr show \$QUARNEL_TOOL_IF2 | grep -q 198.51.100.1/24 && [[ -d \$QUARNEL_NETNS_DIR ]]" ||
    fail "--adapters 2 does not set up the second adapter as exported"
expect_clean "two adapters" "$scratch/ns.vars"

# A gateway command that dies at once: the harness fails (125) and still cleans up.
"$harness" --gateway-cmd "echo \$QUARNEL_NETNS >$scratch/ns.gw; exit 1" -- true 2>/dev/null
status=$?
[[ $status -eq 125 ]] || fail "a gateway command that never became ready gave $status, not 125"
expect_clean "dead gateway command" "$scratch/ns.gw"

# Interrupted while both sides run: exit 130, both sides stopped, namespaces gone.
# (A background job of a script starts with SIGINT ignored; give it back its default.)
env --default-signal=INT "$harness" --wait-port 0 --gateway-cmd "echo \$BASHPID >$scratch/gw.pid; exec sleep 300" \
    -- bash -c "echo \$QUARNEL_NETNS >$scratch/ns.int; echo \$BASHPID >$scratch/cmd.pid; exec sleep 300" \
    2>/dev/null &
harness_pid=$!
for _ in $(seq 1 100); do
    [[ -s "$scratch/cmd.pid" && -s "$scratch/gw.pid" ]] && break
    sleep 0.05
done
kill -INT "$harness_pid"
wait "$harness_pid"
status=$?
[[ $status -eq 130 ]] || fail "an interrupted run gave $status, not 130"
expect_clean "interrupt" "$scratch/ns.int"
for side in cmd gw; do
    pid="$(cat "$scratch/$side.pid" 2>/dev/null)"
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        fail "the $side process $pid outlived the interrupted run"
    fi
done

# The guard: yes on both sides of the harness, no outside it (even when the variable names a
# live harness namespace).
if [[ -n "$probe" ]]; then
    "$harness" -- "$probe" >"$scratch/probe.tool" || fail "guard refuses the tool side: $(cat "$scratch/probe.tool")"
    "$harness" --wait-port 0 --gateway-cmd "$probe >$scratch/probe.gw; echo \$? >$scratch/probe.gw.rc" \
        -- bash -c "sleep 0.5" || fail "harness run for the gateway-side guard check failed"
    [[ "$(cat "$scratch/probe.gw.rc" 2>/dev/null)" == 0 ]] || fail "guard refuses the gateway side"
    if env -u QUARNEL_NETNS "$probe" >/dev/null; then fail "guard accepts a process outside the harness"; fi
    "$harness" -- bash -c "echo \$QUARNEL_NETNS >$scratch/ns.live; sleep 2" &
    live_pid=$!
    for _ in $(seq 1 100); do
        [[ -s "$scratch/ns.live" ]] && break
        sleep 0.05
    done
    if QUARNEL_NETNS="$(cat "$scratch/ns.live")" "$probe" >/dev/null; then
        fail "guard accepts the machine's own namespace under a live harness name"
    fi
    wait "$live_pid"
    if QUARNEL_NETNS=../../proc/self/ns/net "$probe" >/dev/null; then fail "guard follows a path in QUARNEL_NETNS"; fi
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures harness check(s) failed" >&2
    exit 1
fi
echo "harness checks passed"
