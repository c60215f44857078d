#pragma once

#include "device/GatewayRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quarnel {

// The second-generation device record: the v1 fields (filled from the parameter elements) plus the
// network, DNS, module and counter information only v2 gateways report.
class GatewayRecordV2 final : public GatewayRecord
{
public:
    GatewayRecordV2() { m_generation = 1; }

    std::unique_ptr<GatewayRecord> Clone() const override;

    std::string GetIdText() const override;
    std::string GetTypeName() const override;
    bool IsPT44Ip() const override;

    // Bit 7 of the flags set means fixed IPv4 settings, bit 6 fixed DNS servers. The setters keep
    // the rule that fixed IPv4 settings imply fixed DNS servers.
    bool UsesDhcp() const;
    bool UsesAutoDns() const;
    void SetDhcp(bool on);
    void SetAutoDns(bool on);

    std::string GetStaticIpText() const;
    std::string GetStaticNetmaskText() const;
    std::string GetStaticGatewayText() const;
    std::string GetDns1Text() const;
    std::string GetDns2Text() const;
    std::string GetCurrentDns1Text() const;
    std::string GetCurrentDns2Text() const;
    // Kind 1 the text, kind 2 dotted, kind 3 eight colon-separated groups of four hex digits.
    std::string GetRegAddressText() const;

    std::string m_hostname;
    std::string m_domain;
    int m_regKind = 0; // REG_HOSTNAME, REG_IPV4, REG_IPV6
    std::string m_regText;
    std::array<uint8_t, 4> m_regIpv4{};  // first octet first
    std::array<uint8_t, 16> m_regIpv6{}; // network order
    uint8_t m_netFlags = 0;
    uint32_t m_staticIp = 0;
    uint32_t m_staticNetmask = 0;
    uint32_t m_staticGateway = 0;
    uint32_t m_dns1 = 0;
    uint32_t m_dns2 = 0;
    uint32_t m_currentDns1 = 0;
    uint32_t m_currentDns2 = 0;
    uint16_t m_status13 = 0;
    uint32_t m_status15 = 0;
    uint32_t m_passwordCheck = 0;
    uint32_t m_keyCheck = 0;
    uint8_t m_moduleKind = 0; // 1 = no module
    std::string m_moduleCode;
    uint16_t m_modulePid = 0;
    uint16_t m_moduleVersion = 0;
    uint16_t m_moduleYear = 0;
    uint8_t m_moduleMonth = 0;
    uint8_t m_moduleDay = 0;
    std::array<uint64_t, 8> m_counters{};
    int m_variant = 0; // 0 none, 1 to 4 as reported
};

} // namespace quarnel
