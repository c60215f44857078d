#!/usr/bin/env bash
# quarnel-cli firewall against the private firewalld (run through run-private-firewalld.sh): the
# verdict and exit code for a closed zone, a refused repair, a granted one, and the open zone after it.
set -u
cli="$1"
grant() { printf '%s\n' "$@" >"$QUARNEL_POLKIT_ANSWER"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect() { # exit-code text-on-stdout-or-stderr command...
    local code="$1" text="$2"
    shift 2
    "$cli" "$@" >"$QUARNEL_NETNS_DIR/cli.out" 2>&1
    local got=$?
    sed 's/^/  | /' "$QUARNEL_NETNS_DIR/cli.out"
    [[ $got -eq $code ]] || fail "quarnel-cli $* ended with $got, not $code"
    grep -qF -- "$text" "$QUARNEL_NETNS_DIR/cli.out" || fail "quarnel-cli $* did not say: $text"
}

grant org.fedoraproject.FirewallD1.config.info
expect 1 "er lukket for netkortet '$QUARNEL_FIREWALLD_IF' i zonen 'public'" firewall --adapter "$QUARNEL_FIREWALLD_IF"
expect 1 "firewall-cmd --permanent --zone=public --add-port=7273/udp" firewall --adapter "$QUARNEL_FIREWALLD_IF" --fix
grant org.fedoraproject.FirewallD1.config.info org.fedoraproject.FirewallD1.config
expect 0 "straks og permanent" firewall --fix
grant org.fedoraproject.FirewallD1.config.info
expect 0 "porten er åben i zonen" firewall
grant
expect 2 "kunne ikke afgøres" firewall --fix
echo "5 passed, 0 failed"
