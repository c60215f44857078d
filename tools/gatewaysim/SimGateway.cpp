/*
 * Builds, copies and times emulated gateways: copies clone the polymorphic record, so two gateways
 * never share one, and uptime is derived from a base value and the clock time at which it was set.
 */
#include "gatewaysim/SimGateway.h"

#include <algorithm>

namespace quarnel {

// Clones the record through its Clone method so a v2 record stays v2; a gateway without a record
// copies as one without.
SimGateway::SimGateway(const SimGateway& other)
    : record(other.record ? other.record->Clone() : nullptr), v1Password(other.v1Password),
      v1Key(other.v1Key), v1LoginAnswersAccepted(other.v1LoginAnswersAccepted),
      v1LoginUntilMs(other.v1LoginUntilMs), passwordHash(other.passwordHash), sessionKey(other.sessionKey),
      sessionIssued(other.sessionIssued), uptimeBase(other.uptimeBase), uptimeOriginMs(other.uptimeOriginMs)
{}

SimGateway& SimGateway::operator=(const SimGateway& other)
{
    if (this != &other) {
        // Copy, then move, so a throwing Clone leaves this gateway unchanged.
        SimGateway copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SimGateway SimGateway::MakeV1()
{
    SimGateway gateway;
    gateway.record = std::make_unique<GatewayRecord>();
    return gateway;
}

SimGateway SimGateway::MakeV2()
{
    SimGateway gateway;
    gateway.record = std::make_unique<GatewayRecordV2>();
    return gateway;
}

uint32_t SimGateway::UptimeAt(int64_t nowMs) const
{
    // Time before the origin counts as zero and partial seconds are dropped: base 100 set at 5000
    // ms gives 102 at 7500 ms; the sum wraps at 2^32.
    const int64_t elapsed = std::max<int64_t>(0, nowMs - uptimeOriginMs) / 1000;
    return static_cast<uint32_t>(uptimeBase + static_cast<uint64_t>(elapsed));
}

void SimGateway::SetUptime(uint32_t seconds, int64_t nowMs)
{
    uptimeBase = seconds;
    uptimeOriginMs = nowMs;
}

bool SimGateway::HasV2Password() const
{
    // Any non-zero byte counts as a password being set.
    return std::any_of(passwordHash.begin(), passwordHash.end(), [](uint8_t b) { return b != 0; });
}

void SimGateway::SetV2Password(const std::array<uint8_t, 20>& hash)
{
    passwordHash = hash;
    if (IsV2()) {
        // The published check value is the last four hash bytes, big-endian; v1 records carry no
        // such field, so for them only the hash is stored.
        V2().m_passwordCheck = static_cast<uint32_t>(hash[16]) << 24 | static_cast<uint32_t>(hash[17]) << 16 |
                               static_cast<uint32_t>(hash[18]) << 8 | hash[19];
    }
}

} // namespace quarnel
