/*
 * Checks how AdaptersFrom turns a linked IP Helper adapter list into NetworkAdapter values and how
 * DnsServersFrom reads a FIXED_INFO chain, then runs CreateSystemNetworkInformation once against
 * the machine itself. AdapterListBuilder lays adapters, unicast entries and gateway entries out as
 * linked nodes held in deques, and First hands AdaptersFrom the head node. Unicast and Gateway
 * attach to the adapter added last, so each chain must start with Adapter.
 */
#include "host/SystemNetworkInformation.h"
#include "host/win/WindowsAdapterList.h"

#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <ws2tcpip.h>

namespace quarnel {
namespace {

// Builds an adapter list in the layout GetAdaptersAddresses answers with.
class AdapterListBuilder
{
public:
    // Numbered 1, 2, ... in the order added.
    AdapterListBuilder& Adapter(const wchar_t* friendlyName, const wchar_t* description,
                                IFTYPE type = IF_TYPE_ETHERNET_CSMACD, IF_OPER_STATUS status = IfOperStatusUp)
    {
        // emplace_back value-initializes the node, so Next and both address-list heads start null,
        // which Append and the linking below rely on.
        IP_ADAPTER_ADDRESSES& node = m_adapters.emplace_back();
        // The structure's fields are non-const pointers; the test passes string literals, which
        // live for the whole program, so the node can point at them directly.
        node.FriendlyName = const_cast<wchar_t*>(friendlyName);
        node.Description = const_cast<wchar_t*>(description);
        node.IfType = type;
        node.OperStatus = status;
        // The index is taken after the push, so the third adapter added gets 3; the first test's
        // expected indexes 2 to 5 follow from this.
        node.IfIndex = static_cast<IF_INDEX>(m_adapters.size());
        // The deque keeps the previous node at its address, so linking it to the new one stays
        // valid as more adapters are added.
        if (m_adapters.size() > 1) {
            m_adapters[m_adapters.size() - 2].Next = &node;
        }
        return *this;
    }

    // Needs at least one adapter already added, since back() on an empty deque is undefined;
    // entries keep the order of the calls.
    AdapterListBuilder& Unicast(const char* address, UINT8 prefixLength)
    {
        IP_ADAPTER_UNICAST_ADDRESS& entry = m_unicast.emplace_back();
        entry.Address = Socket(address);
        entry.OnLinkPrefixLength = prefixLength;
        Append(m_adapters.back().FirstUnicastAddress, &entry);
        return *this;
    }

    AdapterListBuilder& Gateway(const char* address)
    {
        IP_ADAPTER_GATEWAY_ADDRESS_LH& entry = m_gateways.emplace_back();
        entry.Address = Socket(address);
        Append(m_adapters.back().FirstGatewayAddress, &entry);
        return *this;
    }

    // A builder with no adapters gives nullptr, the same head an empty system list would give.
    const IP_ADAPTER_ADDRESSES* First() const { return m_adapters.empty() ? nullptr : &m_adapters.front(); }

private:
    template <typename Entry>
    static void Append(Entry*& first, Entry* entry)
    {
        // Walking by pointer-to-pointer treats an empty head and a filled chain alike: with two
        // entries, at goes from first to first->Next to second->Next and ends on the null link
        // that takes the entry.
        Entry** at = &first;
        while (*at != nullptr) {
            at = &(*at)->Next;
        }
        *at = entry;
    }

    SOCKET_ADDRESS Socket(const char* text)
    {
        sockaddr_storage& storage = m_addresses.emplace_back();
        std::memset(&storage, 0, sizeof storage);
        SOCKET_ADDRESS result{};
        result.lpSockaddr = reinterpret_cast<sockaddr*>(&storage);
        if (std::strchr(text, ':') != nullptr) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            EXPECT_EQ(::inet_pton(AF_INET6, text, &in6->sin6_addr), 1);
            result.iSockaddrLength = sizeof(sockaddr_in6);
        } else {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            in->sin_family = AF_INET;
            EXPECT_EQ(::inet_pton(AF_INET, text, &in->sin_addr), 1);
            result.iSockaddrLength = sizeof(sockaddr_in);
        }
        return result;
    }

    // Deques keep every element where it is, so the links stay valid as entries are added.
    std::deque<IP_ADAPTER_ADDRESSES> m_adapters;
    std::deque<IP_ADAPTER_UNICAST_ADDRESS> m_unicast;
    std::deque<IP_ADAPTER_GATEWAY_ADDRESS_LH> m_gateways;
    std::deque<sockaddr_storage> m_addresses;
};

// The parameters come as name, address, netmask, gateway, description, index, while the braces
// build address, gateway, netmask, description, index, so the order swaps here.
NetworkAdapter Expected(const char* name, const char* address, const char* netmask, const char* gateway,
                        const char* description, uint32_t index, bool canBroadcast = true)
{
    return {name, {address, gateway, netmask, description, index}, canBroadcast};
}

TEST(WindowsAdapterList, TakesFirstIpv4AddressItsNetmaskAndFirstIpv4GatewayInTheSystemsOrder)
{
    AdapterListBuilder list;
    // The loopback adapter does not appear in the expected result at all.
    list.Adapter(L"Loopback Pseudo-Interface 1", L"Software Loopback Interface 1", IF_TYPE_SOFTWARE_LOOPBACK)
        .Unicast("127.0.0.1", 8);
    list.Adapter(L"Ethernet", L"Intel(R) Ethernet Connection I219-V")
        .Unicast("fe80::1", 64)
        .Unicast("192.168.1.20", 24)
        .Unicast("10.20.0.5", 16)
        .Gateway("fe80::ff")
        .Gateway("192.168.1.1")
        .Gateway("192.168.1.254");
    list.Adapter(L"Wi-Fi", L"Trådløs netværksforbindelse", IF_TYPE_IEEE80211, IfOperStatusDown);
    list.Adapter(L"Ethernet 2", L"USB-forbindelse").Unicast("172.16.9.3", 32);
    // Prefix 0 gives netmask 0.0.0.0.
    list.Adapter(L"VPN", L"Tunnel", IF_TYPE_TUNNEL).Unicast("10.0.0.7", 0);

    EXPECT_EQ(AdaptersFrom(list.First()),
              (std::vector<NetworkAdapter>{
                  Expected("Ethernet", "192.168.1.20", "255.255.255.0", "192.168.1.1",
                           "Intel(R) Ethernet Connection I219-V", 2),
                  // No IPv4 address: the view leaves such an adapter out. Down: not searched.
                  Expected("Wi-Fi", "0.0.0.0", "0.0.0.0", "0.0.0.0", "Trådløs netværksforbindelse", 3, false),
                  Expected("Ethernet 2", "172.16.9.3", "255.255.255.255", "0.0.0.0", "USB-forbindelse", 4),
                  // A tunnel's link carries no broadcast.
                  Expected("VPN", "10.0.0.7", "0.0.0.0", "0.0.0.0", "Tunnel", 5, false),
              }));
    // A null head gives an empty vector.
    EXPECT_TRUE(AdaptersFrom(nullptr).empty());
}

TEST(WindowsAdapterList, DnsServersKeepTheSystemsOrder)
{
    // FIXED_INFO holds the first DNS server inline and chains any further ones through Next, so
    // the second entry is a separate IP_ADDR_STRING.
    FIXED_INFO info{};
    IP_ADDR_STRING second{};
    std::strcpy(info.DnsServerList.IpAddress.String, "192.168.1.1");
    std::strcpy(second.IpAddress.String, "8.8.4.4");
    info.DnsServerList.Next = &second;
    EXPECT_EQ(DnsServersFrom(info), (std::vector<std::string>{"192.168.1.1", "8.8.4.4"}));

    // A PC without DNS servers leaves the first entry empty.
    EXPECT_TRUE(DnsServersFrom(FIXED_INFO{}).empty());
}

// Against the system it runs on (wine's IP Helper in the cross build's test run).
TEST(WindowsNetworkInformation, ReadsAdaptersAndNamesFromTheSystem)
{
    const auto information = CreateSystemNetworkInformation();
    const AdapterList list = information->ReadAdapters();
    // list.code is printed only when the status check fails.
    EXPECT_EQ(list.status, AdapterListStatus::Ok) << "code " << list.code;
    for (const NetworkAdapter& adapter : list.adapters) {
        EXPECT_FALSE(adapter.info.address.empty());
        EXPECT_NE(adapter.info.address, "127.0.0.1");
    }
    const auto name = information->ComputerName();
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->empty());
    // Expects the NetBIOS name to equal the computer name on the machine the test runs on.
    EXPECT_EQ(information->NetBiosName(), *name);
    // Only that a value comes back; an empty list of servers also passes.
    EXPECT_TRUE(information->DnsServers().has_value());
}

} // namespace
} // namespace quarnel
