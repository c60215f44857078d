#pragma once

#include "device/GatewayRecord.h"
#include "device/GatewayRecordV2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quarnel {

// One emulated gateway: the record it reports, the secrets it keeps and its conversation state.
// v1 gateways keep their password and key as text (the protocol sends them so); v2 gateways keep
// only the hash of their password and the check value of their key set.
struct SimGateway
{
    SimGateway() = default;
    SimGateway(const SimGateway& other);
    SimGateway& operator=(const SimGateway& other);
    SimGateway(SimGateway&&) = default;
    SimGateway& operator=(SimGateway&&) = default;

    static SimGateway MakeV1();
    static SimGateway MakeV2();

    bool IsV2() const { return record && record->m_generation == 1; }
    GatewayRecord& Record() { return *record; }
    const GatewayRecord& Record() const { return *record; }
    GatewayRecordV2& V2() { return static_cast<GatewayRecordV2&>(*record); }
    const GatewayRecordV2& V2() const { return static_cast<const GatewayRecordV2&>(*record); }

    // Seconds since start at the given time: the configured uptime grows with the clock.
    uint32_t UptimeAt(int64_t nowMs) const;
    void SetUptime(uint32_t seconds, int64_t nowMs);

    bool HasV2Password() const;
    void SetV2Password(const std::array<uint8_t, 20>& hash); // also publishes the check value

    std::unique_ptr<GatewayRecord> record;

    // v1
    std::string v1Password;             // Windows-1252 bytes, at most 31
    std::string v1Key;                  // at most 16
    bool v1LoginAnswersAccepted = true; // right log-in password: V1_ACCEPTED, else V1_ANSWER 'G'
    int64_t v1LoginUntilMs = 0;         // logged in while the clock is before this

    // v2
    std::array<uint8_t, 20> passwordHash{};
    std::array<uint8_t, 16> sessionKey{};
    bool sessionIssued = false;

    // Uptime: `uptimeBase` seconds at clock time `uptimeOriginMs`.
    uint32_t uptimeBase = 0;
    int64_t uptimeOriginMs = 0;
};

} // namespace quarnel
