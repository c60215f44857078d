#pragma once

#include "device/ParameterElements.h"

#include <cstddef>
#include <cstdint>

// The limits of what may be typed for a gateway. The checks and the messages that state them
// read these, so a limit changed here changes both.
namespace quarnel {

// A v1 gateway keeps a zero byte after its description, and takes no port below 1024.
inline constexpr size_t V1_DESCRIPTION_MAX = 31;
inline constexpr uint16_t V1_PORT_MIN = 1024;
inline constexpr uint16_t V2_PORT_MIN = 1;
// A port above this would reach the gateway cut to its low 16 bits (70000 as 4464).
inline constexpr uint16_t PORT_MAX = 65535;

// The longest host name that may be typed or saved (one DNS label), and host name and domain
// together (a DNS name).
inline constexpr int HOSTNAME_MAX_LENGTH = 63;
inline constexpr size_t HOST_AND_DOMAIN_MAX = 253;

// A v2 gateway keeps two DNS servers.
inline constexpr size_t DNS_SERVERS_MAX = 2;

// A v1 password field is 32 bytes ending with a zero byte; a v1 key is 16 letters.
inline constexpr size_t V1_PASSWORD_MAX = 31;
inline constexpr size_t V1_KEY_LENGTH = 16;

} // namespace quarnel
