#pragma once

#include <array>
#include <cstdint>

namespace quarnel {

// A gateway's MAC address in wire order (first byte first).
using MacAddress = std::array<uint8_t, 6>;

// Destination of requests meant for every gateway.
inline constexpr MacAddress BROADCAST_MAC{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

} // namespace quarnel
