#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarnel {

// One change the kernel's routing socket reported about a link or an IPv4 address.
struct NetlinkChange
{
    enum class Kind
    {
        LinkChanged, // appeared, or its flags or name changed
        LinkRemoved,
        AddressAdded,
        AddressRemoved,
    };

    Kind kind = Kind::LinkChanged;
    unsigned interfaceIndex = 0;
    std::string name;    // links: the system's short name, when the message carried it
    bool up = false;     // links: administratively up and the link carries traffic
    std::string address; // addresses: dotted decimal
    int prefixLength = 0;

    bool operator==(const NetlinkChange&) const = default;
};

struct NetlinkBurst
{
    std::vector<NetlinkChange> changes;
    // A message was cut short, malformed or of a kind the kernel uses to say it lost messages:
    // what changed is unknown, so the adapters are read again all the same.
    bool damaged = false;

    bool AnythingChanged() const { return damaged || !changes.empty(); }
};

// Decodes what one read from a NETLINK_ROUTE socket returned. IPv6 addresses and message types
// other than links and addresses are skipped; nothing outside `bytes` is read, whatever the
// lengths inside claim.
NetlinkBurst DecodeNetlinkBurst(std::span<const uint8_t> bytes);

} // namespace quarnel
