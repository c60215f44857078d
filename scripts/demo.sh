#!/usr/bin/env bash
# Starts Quarnel against a simulated fleet of gateways inside a private test network, so you
# can see it work without any hardware and without a single datagram reaching your network.
#
#   sudo --preserve-env=DISPLAY,XAUTHORITY scripts/demo.sh     (on your own desktop)
#   sudo scripts/demo.sh --headless                            (on Xvfb, no window shown)
#
# Needs root: the private network is a pair of network namespaces (tests/netns/netns-run).
# Extra arguments after the options go to the simulator, e.g. `-- --v2 40 --password 1234`.
set -euo pipefail
cd "$(dirname "$0")/.."

gui_flag=()
if [[ "${1:-}" == "--headless" ]]; then
    gui_flag=(--gui)
    shift
fi
[[ "${1:-}" == "--" ]] && shift
fleet=("$@")
[[ ${#fleet[@]} -gt 0 ]] || fleet=(--v1 5 --v2 8 --pt44 3 --rq13 4 --seed 7)

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quarnel quarnel-gatewaysim

exec tests/netns/netns-run "${gui_flag[@]}" \
    --gateway-cmd "$PWD/build/default/bin/quarnel-gatewaysim ${fleet[*]}" \
    -- "$PWD/build/default/bin/quarnel"
