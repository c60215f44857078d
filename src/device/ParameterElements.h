#pragma once

#include "device/GatewayRecordV2.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarnel {

// Element types of the v2 status reply and parameter set: type byte, length byte, value.
inline constexpr uint8_t TLV_DESCRIPTION = 1;
inline constexpr uint8_t TLV_HOSTNAME = 2;
inline constexpr uint8_t TLV_DOMAIN = 3;
inline constexpr uint8_t TLV_REG_ADDRESS = 4;
inline constexpr uint8_t TLV_HOST_STATUS = 5;
inline constexpr uint8_t TLV_MAC = 6;
inline constexpr uint8_t TLV_NET_FLAGS = 7;
inline constexpr uint8_t TLV_STATIC_IPV4 = 8;
inline constexpr uint8_t TLV_CURRENT_IPV4 = 9;
inline constexpr uint8_t TLV_STATIC_DNS = 10;
inline constexpr uint8_t TLV_CURRENT_DNS = 11;
inline constexpr uint8_t TLV_PORT = 12;
inline constexpr uint8_t TLV_STATUS_13 = 13;
inline constexpr uint8_t TLV_UPTIME = 14;
inline constexpr uint8_t TLV_STATUS_15 = 15;
inline constexpr uint8_t TLV_PASSWORD_CHECK = 16;
inline constexpr uint8_t TLV_KEY_CHECK = 17;
inline constexpr uint8_t TLV_MODULE_INFO = 18;
inline constexpr uint8_t TLV_COUNTERS = 19;
inline constexpr uint8_t TLV_VARIANT = 21;
inline constexpr uint8_t TLV_ID_NUMBER = 22;

// Bits of m_netFlags.
inline constexpr uint8_t FLAG_STATIC_IP = 0x80;
inline constexpr uint8_t FLAG_STATIC_DNS = 0x40;

// Kinds of the DNS registration address (m_regKind).
inline constexpr int REG_HOSTNAME = 1;
inline constexpr int REG_IPV4 = 2;
inline constexpr int REG_IPV6 = 3;

// Decodes the elements in data[0, length) into the record and returns the bytes consumed (never more
// than `length`). Unknown types are skipped by their declared length. An element whose value runs past
// `length` ends the list undecoded; a fixed-layout value shorter than its layout is skipped.
size_t DecodeElements(GatewayRecordV2& record, const uint8_t* data, size_t length);

// The longest texts a parameter set carries: the description field of the gateway, and what one
// length byte can say (the registration address shares its length byte with its kind byte).
inline constexpr size_t V2_DESCRIPTION_MAX = 32;
inline constexpr size_t V2_TEXT_MAX = 255;
inline constexpr size_t V2_REG_TEXT_MAX = 254;

// The element list of a parameter set: description, flags, host name, domain, registration
// address, fixed IPv4 settings and fixed DNS servers when their flags are set, port. None when a
// text is longer than its element holds: a text is never cut on its way to the gateway.
std::optional<std::vector<uint8_t>> EncodeParameterSet(const GatewayRecordV2& record);

// Sets the registration address from typed text, first rule that applies: 39 characters forming eight
// colon-separated groups of four hex digits make an IPv6 address (the text is kept too); any other
// 39-character text is a host name; a text that ParseIpv4Address reads is an IPv4 address; anything
// else, the empty text included, is a host name.
void ParseRegAddressText(GatewayRecordV2& record, std::string_view text);

} // namespace quarnel
