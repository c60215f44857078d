#pragma once

#include "device/Ipv4Address.h"
#include "device/MacAddress.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quarnel {

// The device record of a gateway, decoded from its status reply, and the base of the v2 record.
// Every text shown in the gateway list comes from here. Texts are Windows-1252 bytes.
class GatewayRecord
{
public:
    GatewayRecord() = default;
    GatewayRecord(const GatewayRecord&) = default;
    GatewayRecord& operator=(const GatewayRecord&) = default;
    virtual ~GatewayRecord() = default;

    // A polymorphic copy: every field of the most derived record, texts included.
    virtual std::unique_ptr<GatewayRecord> Clone() const;

    virtual std::string GetIdText() const;
    virtual std::string GetTypeName() const;
    virtual bool IsPT44Ip() const;

    std::string GetSoftwareText() const;
    std::string GetRevisionText() const;
    std::string GetMacText() const;
    std::string GetIpText() const;
    std::string GetNetmaskText() const;
    std::string GetGatewayText() const;
    std::string GetPortText() const;
    std::string GetUptimeText() const;
    std::string GetEncryptionText() const;

    uint8_t m_type = 0; // 2 first-generation unit, 3 second-generation hardware
    std::string m_productCode;
    std::string m_description;
    uint16_t m_idNumber = 0;
    uint16_t m_pid = 0;
    uint8_t m_swMinor = 0;
    uint8_t m_swMajor = 0;
    uint16_t m_revYear = 0; // hex-coded digits: 0x2017 is 2017
    uint8_t m_revMonth = 0;
    uint8_t m_revDay = 0;
    MacAddress m_mac{};
    uint32_t m_ip = 0; // first octet in the most significant byte
    uint32_t m_netmask = 0;
    uint32_t m_gateway = 0;
    uint16_t m_port = 0;
    uint32_t m_uptime = 0; // seconds since start
    bool m_encryption = false;
    int m_generation = 0; // 0 v1 record, 1 v2 record

protected:
    // The v1 naming rule, which the v2 record falls back on for other hardware types.
    std::string TypeNameByType() const;
};

} // namespace quarnel
