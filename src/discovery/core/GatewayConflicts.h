#pragma once

#include "device/AdapterInfo.h"
#include "discovery/core/DeviceTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>
#include <unordered_map>

namespace quarnel {

// The PC's side of the network as the chosen adapter has it; both in the form of the device records
// (first octet in the most significant byte).
struct PcNetwork
{
    uint32_t address = 0;
    uint32_t netmask = 0;
};

// Whether `address` lies outside the subnet of `network`: the rule the list flags a gateway by, and
// the one a new address, netmask and default gateway are checked by before they are sent.
inline bool OutsideSubnet(uint32_t address, const PcNetwork& network)
{
    return (address & network.netmask) != (network.address & network.netmask);
}

// The chosen adapter's address and netmask, or none when the adapter has no usable address: no
// adapter chosen yet, "0.0.0.0", or a text that is not a dotted IPv4 address.
std::optional<PcNetwork> PcNetworkOf(const AdapterInfo& adapter);

// What is wrong with one gateway's current IP address, seen from this PC.
struct GatewayConflict
{
    // Outside the adapter's subnet: reachable by its MAC address (configuration), not by IP (web page).
    bool outsideSubnet = false;
    // The PC's own address.
    bool sameAsPc = false;
    // How many other gateways report the same address, and the MAC text of the first of them in key
    // order.
    int sameAsGateways = 0;
    QString otherMacText;
    // The names of the adapters on which this MAC address answered with different values: one of
    // them is another device that claims it, and a change built on the wrong one's values would
    // reach the real gateway. Empty when every adapter heard the same (a bridged network).
    QStringList disagreeingAdapters;

    bool operator==(const GatewayConflict&) const = default;
};

// Conflicts by GatewayKey; gateways without any are absent.
using GatewayConflicts = std::unordered_map<GatewayKey, GatewayConflict>;

// The conflicts of every record in the table, hidden ones included (a unit the filters hide still
// takes its address on the network). Without `pc` only clashes between gateways are found.
//
// A gateway that reports 0.0.0.0 has no address yet (typically a DHCP client still waiting for a
// lease): it gets no flag and clashes with nobody, since such gateways do not meet on the network
// and the list already shows 0.0.0.0 for what it is.
//
// `onAdapter`, when given, picks the records of the adapter `pc` belongs to: gateways on another
// adapter's network neither share its addresses nor sit in its subnet.
//
// Sorting the addresses once keeps this O(n log n): tens of thousands of gateways cost milliseconds.
GatewayConflicts FindGatewayConflicts(const DeviceTable& devices, const std::optional<PcNetwork>& pc,
                                      const std::function<bool(GatewayKey key)>& onAdapter = {});

// Whether two replies of one MAC address report the same gateway: every value a change is built
// from or the list shows, except what moves on by itself (uptime, counters).
bool SameReportedValues(const GatewayRecord& a, const GatewayRecord& b);

// "eth0 og eth1", "eth0, eth1 og eth2": adapter names as the Danish texts list them.
QString AdapterNamesText(const QStringList& names);

// Why a change to the gateway with MAC text `macText` is not sent without asking: it answered
// with different values on `adapters`.
QString DisagreeingAdaptersText(const QString& macText, const QStringList& adapters);

// The Danish lines that explain a conflict, one per problem, joined by line breaks; empty for none.
QString GatewayConflictText(const GatewayConflict& conflict);

} // namespace quarnel
