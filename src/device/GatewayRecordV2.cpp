/*
 * Supplies the second-generation record's own name, identity and PT44 check, read from m_variant,
 * m_pid and m_idNumber. It also reads and sets the two bits of m_netFlags that choose DHCP and
 * automatic DNS. The remaining methods format the stored addresses, with the registration address
 * shown by the form that m_regKind says it holds.
 */
#include "device/GatewayRecordV2.h"

#include "device/ParameterElements.h"

#include <cstdio>

namespace quarnel {

namespace {

// Each part is one byte, so signed and unsigned digits are the same.
std::string SignedDotted(uint32_t address)
{
    return Ipv4Text(address);
}

} // namespace

std::unique_ptr<GatewayRecord> GatewayRecordV2::Clone() const
{
    return std::make_unique<GatewayRecordV2>(*this);
}

std::string GatewayRecordV2::GetIdText() const
{
    // An ID number of 0 counts as absent and gives the same empty text as the v1 record.
    if (m_idNumber == 0) {
        return {};
    }
    char buffer[8];
    // The text is four upper-case hex digits, padded with zeros, so 0x00AB reads "00AB". A 16-bit
    // value never needs more than four digits, which fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%04X", unsigned{m_idNumber});
    return buffer;
}

std::string GatewayRecordV2::GetTypeName() const
{
    if (m_type != 3) {
        return TypeNameByType();
    }
    // PID 136 is checked before the variant, so an RQ13 keeps its name whatever variant it
    // reports.
    if (m_pid == 136) {
        return "RQ13";
    }
    switch (m_variant) {
    case 1:
        return "RQ58 v2 (OF)";
    case 3:
        return "RQ58 v2 (med PT44)";
    case 4:
        return "PT44-IP";
    default:
        return "RQ58 v2";
    }
}

bool GatewayRecordV2::IsPT44Ip() const
{
    return m_variant == 4;
}

bool GatewayRecordV2::UsesDhcp() const
{
    return (m_netFlags & FLAG_STATIC_IP) == 0;
}

bool GatewayRecordV2::UsesAutoDns() const
{
    return (m_netFlags & FLAG_STATIC_DNS) == 0;
}

void GatewayRecordV2::SetDhcp(bool on)
{
    // Turning DHCP on clears only the fixed-IPv4 bit and leaves the DNS choice as it was. Turning
    // it off sets both bits.
    if (on) {
        m_netFlags = static_cast<uint8_t>(m_netFlags & ~FLAG_STATIC_IP);
    } else {
        m_netFlags = static_cast<uint8_t>(m_netFlags | FLAG_STATIC_IP | FLAG_STATIC_DNS);
    }
}

void GatewayRecordV2::SetAutoDns(bool on)
{
    if (on) {
        // Automatic DNS needs DHCP, so turning it on clears both bits. Turning it off sets only
        // the fixed-DNS bit.
        m_netFlags = static_cast<uint8_t>(m_netFlags & ~(FLAG_STATIC_IP | FLAG_STATIC_DNS));
    } else {
        m_netFlags = static_cast<uint8_t>(m_netFlags | FLAG_STATIC_DNS);
    }
}

std::string GatewayRecordV2::GetStaticIpText() const
{
    return Ipv4Text(m_staticIp);
}

std::string GatewayRecordV2::GetStaticNetmaskText() const
{
    return Ipv4Text(m_staticNetmask);
}

std::string GatewayRecordV2::GetStaticGatewayText() const
{
    return Ipv4Text(m_staticGateway);
}

std::string GatewayRecordV2::GetDns1Text() const
{
    return SignedDotted(m_dns1);
}

std::string GatewayRecordV2::GetDns2Text() const
{
    return SignedDotted(m_dns2);
}

std::string GatewayRecordV2::GetCurrentDns1Text() const
{
    return SignedDotted(m_currentDns1);
}

std::string GatewayRecordV2::GetCurrentDns2Text() const
{
    return SignedDotted(m_currentDns2);
}

std::string GatewayRecordV2::GetRegAddressText() const
{
    switch (m_regKind) {
    case REG_HOSTNAME:
        return m_regText;
    case REG_IPV4: {
        char buffer[24];
        // Each octet is printed in decimal, first octet first.
        std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", int{m_regIpv4[0]}, int{m_regIpv4[1]},
                      int{m_regIpv4[2]}, int{m_regIpv4[3]});
        return buffer;
    }
    case REG_IPV6: {
        std::string text;
        char group[8];
        // Each group is two bytes printed as two two-digit hex values, so 20 01 reads "2001".
        // Zeros are never shortened, so the text is always 39 characters. The group buffer holds
        // the colon, four digits and the terminator.
        for (size_t i = 0; i < m_regIpv6.size(); i += 2) {
            std::snprintf(group, sizeof group, "%s%02x%02x", i == 0 ? "" : ":", unsigned{m_regIpv6[i]},
                          unsigned{m_regIpv6[i + 1]});
            text += group;
        }
        return text;
    }
    // Kind 0, or any unknown kind, is shown as an empty text.
    default:
        return {};
    }
}

} // namespace quarnel
