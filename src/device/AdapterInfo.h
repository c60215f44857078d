#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

// One usable network adapter as the sending side needs it: requests leave from `address`.
// All texts are dotted IPv4 forms except the description, which is the operating system's own.
struct AdapterInfo
{
    std::string address;
    std::string gateway;
    std::string netmask;
    std::string description;
    // The system's number for the adapter (0: not known). A broadcast is sent out of this adapter
    // even where the routes would take it elsewhere, and a reply's arrival is told by it.
    uint32_t interfaceIndex = 0;

    bool operator==(const AdapterInfo&) const = default;
};

} // namespace quarnel
