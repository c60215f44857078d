#include "host/win/WindowsAdapterList.h"

#ifdef _WIN32

#include <cwchar>
#include <ws2tcpip.h>

namespace quarnel {

namespace {

// Dotted text used wherever an IPv4 address is absent or cannot be formatted.
constexpr const char* UNSET_ADDRESS = "0.0.0.0";

std::string Ipv4Text(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) {
        return UNSET_ADDRESS;
    }
    return text;
}

// IPv6 entries, entries without a sockaddr and entries whose stated length is shorter than a
// sockaddr_in give nullptr, so the callers pass over them.
const sockaddr_in* AsIpv4(const SOCKET_ADDRESS& address)
{
    if (address.lpSockaddr == nullptr || address.lpSockaddr->sa_family != AF_INET ||
        address.iSockaddrLength < static_cast<INT>(sizeof(sockaddr_in))) {
        return nullptr;
    }
    return reinterpret_cast<const sockaddr_in*>(address.lpSockaddr);
}

std::string NetmaskText(unsigned prefixLength)
{
    if (prefixLength > 32) {
        return UNSET_ADDRESS;
    }
    const unsigned long mask = prefixLength == 0 ? 0UL : (0xFFFFFFFFUL << (32 - prefixLength)) & 0xFFFFFFFFUL;
    in_addr address{};
    // in_addr holds the address in network byte order, hence the conversion from the host-order
    // mask.
    address.s_addr = ::htonl(mask);
    return Ipv4Text(address);
}

} // namespace

std::string ToUtf8(const wchar_t* text)
{
    if (text == nullptr || *text == L'\0') {
        return {};
    }
    // Passing the counted length instead of -1 keeps the terminating zero out of the result.
    const int length = static_cast<int>(std::wcslen(text));
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    // A failed sizing call gives an empty text rather than a string of zeros.
    if (bytes <= 0) {
        return {};
    }
    std::string result(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::vector<NetworkAdapter> AdaptersFrom(const IP_ADAPTER_ADDRESSES* first)
{
    std::vector<NetworkAdapter> adapters;
    for (const IP_ADAPTER_ADDRESSES* at = first; at != nullptr; at = at->Next) {
        if (at->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
            continue;
        }
        NetworkAdapter adapter;
        adapter.name = ToUtf8(at->FriendlyName);
        // Preset so an adapter without IPv4 addresses or gateway still carries dotted text in
        // every field.
        adapter.info.address = UNSET_ADDRESS;
        adapter.info.netmask = UNSET_ADDRESS;
        adapter.info.gateway = UNSET_ADDRESS;
        adapter.info.description = ToUtf8(at->Description);
        adapter.info.interfaceIndex = at->IfIndex;
        // Windows says nothing of broadcast; a tunnel's link has none to carry.
        adapter.canBroadcast = at->OperStatus == IfOperStatusUp && at->IfType != IF_TYPE_TUNNEL;
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = at->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            if (const sockaddr_in* ipv4 = AsIpv4(unicast->Address)) {
                adapter.info.address = Ipv4Text(ipv4->sin_addr);
                adapter.info.netmask = NetmaskText(unicast->OnLinkPrefixLength);
                break;
            }
        }
        for (const IP_ADAPTER_GATEWAY_ADDRESS_LH* gateway = at->FirstGatewayAddress; gateway != nullptr;
             gateway = gateway->Next) {
            if (const sockaddr_in* ipv4 = AsIpv4(gateway->Address)) {
                adapter.info.gateway = Ipv4Text(ipv4->sin_addr);
                break;
            }
        }
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::vector<std::string> DnsServersFrom(const FIXED_INFO& info)
{
    std::vector<std::string> servers;
    for (const IP_ADDR_STRING* at = &info.DnsServerList; at != nullptr; at = at->Next) {
        const std::string text(at->IpAddress.String, strnlen(at->IpAddress.String, sizeof at->IpAddress.String));
        if (!text.empty() && text != UNSET_ADDRESS) {
            servers.push_back(text);
        }
    }
    return servers;
}

} // namespace quarnel

#endif // _WIN32
