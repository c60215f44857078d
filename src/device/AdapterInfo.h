#pragma once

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

    bool operator==(const AdapterInfo&) const = default;
};

} // namespace quarnel
