#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// Readers of the Linux system files behind the adapter list and the PC information, kept apart
// from the file access so they run on any text.

// Interface name -> its default gateway (dotted), from the kernel's IPv4 routing table in the
// layout of /proc/net/route. Where an interface has several default routes, the one with the
// lowest metric wins (the first listed among equals). Routes that are down are ignored.
std::map<std::string, std::string> ParseDefaultGateways(std::string_view routeTable);

// The IPv4 name servers of a resolver configuration (resolv.conf), in order.
std::vector<std::string> ParseNameServers(std::string_view resolvConf);

// The resolver configuration's own domain: its "domain" line, else the first "search" entry.
std::string ParseResolverDomain(std::string_view resolvConf);

// What the system says about an interface, as far as telling its kind goes.
struct InterfaceTraits
{
    std::string devType;  // DEVTYPE of the interface's uevent ("wlan", "bridge", "vlan", ...)
    int hardwareType = 1; // ARPHRD_* number
    bool wireless = false;
    bool hasDevice = false; // backed by a device (not purely virtual)
};

// Reads the traits of interface `name` from a sysfs class tree such as "/sys/class/net".
InterfaceTraits ReadInterfaceTraits(const std::string& classNetDirectory, const std::string& name);

// The adapter's description as the adapter choice shows it: its name and its kind, for example
// "eth0 (Ethernet)" or "wlan0 (Trådløst netværk)".
std::string AdapterDescription(const std::string& name, const InterfaceTraits& traits);

} // namespace quarnel
