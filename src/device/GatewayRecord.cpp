#include "device/GatewayRecord.h"

#include <charconv>
#include <cstdio>

namespace quarnel {

namespace {

template <typename... Args> std::string Format(const char* format, Args... args)
{
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n)
                                                                              : sizeof buffer - 1)
                 : std::string();
}

// The texts made for every gateway of a list or report are written without printf: a list of
// thousands makes a dozen texts per gateway at every refresh.
void AppendDecimal(std::string& out, unsigned value)
{
    char text[12];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Lower-case hex digits, at least `digits` of them.
void AppendHex(std::string& out, unsigned value, size_t digits)
{
    char text[8];
    const char* end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    const auto length = static_cast<size_t>(end - text);
    if (length < digits) {
        out.append(digits - length, '0');
    }
    out.append(text, length);
}

} // namespace

std::unique_ptr<GatewayRecord> GatewayRecord::Clone() const
{
    return std::make_unique<GatewayRecord>(*this);
}

std::string GatewayRecord::GetIdText() const
{
    return {};
}

std::string GatewayRecord::GetTypeName() const
{
    return TypeNameByType();
}

bool GatewayRecord::IsPT44Ip() const
{
    return false;
}

std::string GatewayRecord::TypeNameByType() const
{
    switch (m_type) {
    case 2:
        return "RQ58 v1";
    case 3:
        return m_pid == 136 ? "RQ13" : "RQ58 v2";
    default:
        return "<Ukendt>";
    }
}

std::string GatewayRecord::GetSoftwareText() const
{
    const unsigned major = m_swMajor;
    const unsigned minor = m_swMinor;
    if (!m_productCode.empty()) {
        return m_productCode + Format("%u-%x.%01x", unsigned{m_pid}, major, minor);
    }
    return Format("PID=%u %u-%x.%01x", unsigned{m_type}, unsigned{m_pid}, major, minor);
}

std::string GatewayRecord::GetRevisionText() const
{
    std::string text;
    AppendHex(text, m_revYear, 4);
    text += '-';
    AppendHex(text, m_revMonth, 2);
    text += '-';
    AppendHex(text, m_revDay, 2);
    return text;
}

std::string GatewayRecord::GetMacText() const
{
    return MacText(m_mac);
}

std::string GatewayRecord::GetIpText() const
{
    return Ipv4Text(m_ip);
}

std::string GatewayRecord::GetNetmaskText() const
{
    return Ipv4Text(m_netmask);
}

std::string GatewayRecord::GetGatewayText() const
{
    return Ipv4Text(m_gateway);
}

std::string GatewayRecord::GetPortText() const
{
    std::string text;
    AppendDecimal(text, m_port);
    return text;
}

std::string GatewayRecord::GetUptimeText() const
{
    // Split with signed 32-bit arithmetic, as the list has always shown it: from 2^31 seconds on (68
    // years, never a real uptime) the parts come out negative.
    const auto uptime = static_cast<int32_t>(m_uptime);
    const int32_t days = uptime / 86400;
    const int32_t rest = uptime % 86400;
    const int hours = rest / 3600;
    const int minutes = rest % 3600 / 60;
    const int seconds = rest % 60;
    if (days > 0) {
        return Format("%u dage %u:%02d:%02d", static_cast<unsigned>(days), static_cast<unsigned>(hours),
                      minutes, seconds);
    }
    return Format("%d:%02d:%02d", hours, minutes, seconds);
}

std::string GatewayRecord::GetEncryptionText() const
{
    return m_encryption ? "Ja" : "Nej";
}

} // namespace quarnel
