#pragma once

#include "protocol/FrameCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel {

// A gateway's MAC address in wire order (first byte first).
using MacAddress = std::array<uint8_t, FRAME_MAC_SIZE>;

// Destination of requests meant for every gateway.
inline constexpr MacAddress BROADCAST_MAC = FRAME_BROADCAST_MAC;

// Length of a MAC text: six two-digit groups and five separators.
inline constexpr size_t MAC_TEXT_LENGTH = 17;

// The MAC text the list, the dialogs and the CLI show: six two-digit lower-case hex groups joined
// by colons, first byte first.
std::string MacText(const MacAddress& mac);

// Reads up to `count` (at most 6) bytes from a text of two-digit hex groups with one separator
// between them; returns the number of bytes written. A group with a character that is not a hex
// digit takes the value of the hex digits before that character (none: 0). The receivers compare
// answers with what this makes of a MAC text the record produced, so it must stay this lenient.
size_t ParseMacText(std::string_view text, uint8_t* out, size_t count);
// The six bytes of a MAC text; bytes the text does not give stay zero.
MacAddress ParseMacText(std::string_view text);

// A MAC address typed by a person or read from a file: six two-digit hex groups in either case,
// all separated by ':' or all by '-', or not separated at all. Nothing else, not even a space.
std::optional<MacAddress> ParseMacTextStrict(std::string_view text);

} // namespace quarnel
