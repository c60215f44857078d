#pragma once

// Turns what the IP Helper API reports into the program's adapter list, apart from the calls
// themselves so it runs on lists a test builds. Windows only; free of Qt.

#ifdef _WIN32

#include "discovery/core/NetworkInformation.h"

#include <string>
#include <vector>
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

namespace quarnel {

// UTF-8 form of a text the system gives in UTF-16 (empty for a null text).
std::string ToUtf8(const wchar_t* text);

// The adapters of a GetAdaptersAddresses answer, in its order, loopback left out. Each adapter's
// address is its first IPv4 unicast address ("0.0.0.0" when it has none) with the netmask of
// that address's prefix; its gateway the first IPv4 default gateway ("0.0.0.0" when none); its
// description the one Windows shows for the device; its name the connection's name ("Ethernet",
// "Wi-Fi").
std::vector<NetworkAdapter> AdaptersFrom(const IP_ADAPTER_ADDRESSES* first);

// The IPv4 DNS servers of a GetNetworkParams answer, in its order.
std::vector<std::string> DnsServersFrom(const FIXED_INFO& info);

} // namespace quarnel

#endif // _WIN32
