#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel {

// The one reading of an IPv4 address typed by a person, in a dialog, an option or a plan: four
// decimal numbers from 0 to 255 (one to three digits each) joined by three dots, and nothing else
// - no blanks, no missing or extra parts, no octal or hex. The classic inet_addr reading turned
// "10.1" into 10.0.0.1 and anything unreadable into 255.255.255.255, both of which reached
// gateways unseen. The result has the first octet in the most significant byte.
std::optional<uint32_t> ParseIpv4Address(std::string_view text);

// The dotted form of an address held with its first octet in the most significant byte; the
// one formatter, so that what is shown always reads back to the same address.
std::string Ipv4Text(uint32_t address);

} // namespace quarnel
