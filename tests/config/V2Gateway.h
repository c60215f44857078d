#pragma once

// The v2 gateway the configuration tests talk to: its address, a foreign one, the session its
// replies open, and its record as the list holds it.
#include "device/GatewayRecordV2.h"
#include "device/ParameterElements.h"

#include <array>
#include <cstdint>

namespace quarnel::test {

const MacAddress kMac{0x00, 0x50, 0xC2, 0xAB, 0xCD, 0xEF};
const MacAddress kOtherMac{0x00, 0x50, 0xC2, 0x11, 0x22, 0x33};
constexpr uint32_t kSessionValue = 1'700'000'000;
const std::array<uint8_t, 16> kSessionKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

inline GatewayRecordV2 MakeRecord()
{
    GatewayRecordV2 r;
    r.m_type = 3;
    r.m_mac = kMac;
    r.m_description = "Lager";
    r.m_hostname = "RQ58-ABCDEF";
    r.m_regKind = REG_HOSTNAME;
    r.m_staticIp = 0x0A0A0A0A;
    r.m_staticNetmask = 0xFFFFFF00;
    r.m_staticGateway = 0x0A0A0A63;
    r.m_dns1 = 0x08080808;
    r.m_dns2 = 0x08080404;
    r.m_ip = 0xC0A8016B;
    r.m_port = 7211;
    return r;
}

} // namespace quarnel::test
