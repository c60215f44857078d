/*
 * Stands in for the host's network queries: each method hands back the matching public field, so a
 * test fills adapters, names and DNS servers before the code under test reads them. ReadAdapters
 * first calls an optional hook, which lets a test change the answer during the read.
 */
#pragma once

#include "discovery/core/NetworkInformation.h"

#include <functional>

namespace quarnel::test {

// Answers with whatever the test put in its fields.
class FakeNetworkInformation final : public NetworkInformation
{
public:
    AdapterList ReadAdapters() override
    {
        // The hook runs before the return, so a hook that edits adapters changes this very read's
        // answer.
        if (onReadAdapters) {
            onReadAdapters();
        }
        return adapters;
    }
    std::optional<std::string> ComputerName() override { return computerName; }
    std::string DnsDomain() override { return dnsDomain; }
    std::string NetBiosName() override { return netBiosName; }
    std::optional<std::vector<std::string>> DnsServers() override { return dnsServers; }

    static NetworkAdapter Adapter(std::string name, std::string address,
                                  std::string netmask = "255.255.255.0", std::string gateway = "0.0.0.0")
    {
        NetworkAdapter adapter;
        adapter.name = name;
        adapter.info = {address, gateway, netmask, name + " (Ethernet)"};
        return adapter;
    }

    AdapterList adapters;
    std::optional<std::string> computerName = std::string("pc1");
    std::string dnsDomain;
    std::string netBiosName = "PC1";
    std::optional<std::vector<std::string>> dnsServers;
    std::function<void()> onReadAdapters; // told of each read, before it answers
};

} // namespace quarnel::test
