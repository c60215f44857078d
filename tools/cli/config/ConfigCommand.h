#pragma once

#include "ConfigCommandOptions.h"
#include "discovery/core/DeviceTable.h"
#include "discovery/core/GatewayConflicts.h"

#include <functional>
#include <optional>
#include <QStringList>

namespace quarnel {

class CliPrompter;
class CQuarnelView;

// Runs `set`, `password` or `key` over the running view (adapter chosen, receive socket open):
// finds the gateway by a search, asks for the secrets it needs, configures it and prints the
// result. Returns the exit code: 0 done, 1 refused, 2 usage or invalid, 3 no answer.
int RunConfigCommand(CQuarnelView& view, CliPrompter& prompter, const ConfigCommandOptions& options);

// A fixed address given in part (only --ip, say) is completed with the netmask, default gateway or
// address the gateway uses now, so that what is printed is exactly what goes out. A v1 gateway's
// change loses its "no DHCP", which v1 has no field for.
GatewayChange WithKeptAddress(const GatewayRecord& current, GatewayChange change);

// What is wrong with the fixed address a change is about to send: a default gateway outside the
// new subnet, and what the gateway list will flag for the new address (outside the PC's subnet,
// the PC's address, another gateway's), in the list's own words. `devices` are the search's
// gateways, `current` among them; `pc` and `onAdapter` as the list takes them.
QStringList AddressWarnings(const GatewayChange& change, const GatewayRecord& current,
                            const DeviceTable& devices, const std::optional<PcNetwork>& pc,
                            const std::function<bool(uint32_t key)>& onAdapter = {});

} // namespace quarnel
