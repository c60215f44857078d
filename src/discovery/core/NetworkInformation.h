#pragma once

#include "device/AdapterInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace quarnel {

// One network adapter as the system lists it. `info.address` is the adapter's first IPv4 address,
// "0.0.0.0" when it has none; `info.netmask` belongs to that address; `info.gateway` is the
// adapter's first default gateway ("0.0.0.0" when none); `info.description` is what a person
// recognises the adapter by. `name` is the system's short name for it (for example eth0).
// `info.interfaceIndex` is the system's number for it. `canBroadcast`: the adapter is up and its
// link carries broadcasts; only such adapters are searched.
struct NetworkAdapter
{
    std::string name;
    AdapterInfo info;
    bool canBroadcast = true;

    bool operator==(const NetworkAdapter&) const = default;
};

enum class AdapterListStatus
{
    Ok,
    NoMemory,      // the first request could not get its memory: nothing else is read
    NoMemoryRetry, // the repeated request could not get its memory: nothing else is read
    Failed,        // the system refused the request with `code`
    Exception,     // the request broke off; `code` is the system's last error number
};

struct AdapterList
{
    AdapterListStatus status = AdapterListStatus::Ok;
    int code = 0;
    std::vector<NetworkAdapter> adapters; // in the system's order, loopback never included
};

// What the program learns about the PC it runs on. Texts are UTF-8. The platform's own is built by
// the composition roots (host/SystemNetworkInformation.h); tests hand in a fake.
class NetworkInformation
{
public:
    virtual ~NetworkInformation() = default;

    virtual AdapterList ReadAdapters() = 0;
    // The computer's name; none when the system cannot give it.
    virtual std::optional<std::string> ComputerName() = 0;
    // The PC's DNS domain; empty when it is in none.
    virtual std::string DnsDomain() = 0;
    // The PC's short (NetBIOS-style) name: the domain field's fallback.
    virtual std::string NetBiosName() = 0;
    // The PC's IPv4 DNS servers in the system's order; none when the query fails.
    virtual std::optional<std::vector<std::string>> DnsServers() = 0;

protected:
    NetworkInformation() = default;
    NetworkInformation(const NetworkInformation&) = default;
    NetworkInformation& operator=(const NetworkInformation&) = default;
};

} // namespace quarnel
