#pragma once

#include "device/ComProtocolVer2.h"
#include "device/MacAddress.h"
#include "protocol/PasswordHash.h"
#include "protocol/SecureFrame.h"
#include "support/Frames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel::test {

// Frames as a gateway sends them, from the byte after the magic F3 F5.
inline std::vector<uint8_t> GatewayFrame(const MacAddress& mac, uint16_t command,
                                         const std::vector<uint8_t>& payload = {})
{
    const Bytes frame = V2Frame(command, mac, payload);
    return {frame.begin() + 2, frame.end()};
}

inline void PutBig32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

struct Session
{
    std::array<uint8_t, 4> passwordCheck{};
    uint32_t keyCheck = 0;
    uint32_t sessionValue = 0;
    std::array<uint8_t, 16> sessionKey{};
};

inline std::vector<uint8_t> SessionReply(const MacAddress& mac, const Session& s)
{
    std::vector<uint8_t> payload(s.passwordCheck.begin(), s.passwordCheck.end());
    PutBig32(payload, s.keyCheck);
    PutBig32(payload, s.sessionValue);
    payload.insert(payload.end(), s.sessionKey.begin(), s.sessionKey.end());
    return GatewayFrame(mac, V2_SESSION_REPLY, payload);
}

inline std::array<uint8_t, 20> HashOf(const std::string& password)
{
    std::array<uint8_t, 20> hash{};
    PasswordHash(password, hash.data());
    return hash;
}

// The check value a gateway protected by `password` publishes.
inline std::array<uint8_t, 4> CheckOf(const std::string& password)
{
    const auto hash = HashOf(password);
    return {hash[16], hash[17], hash[18], hash[19]};
}

// A datagram the tool sent, taken apart.
struct SentFrame
{
    MacAddress mac{};
    uint16_t command = 0;
    std::vector<uint8_t> payload;
};

inline SentFrame Decode(const std::vector<uint8_t>& datagram)
{
    SentFrame f;
    if (datagram.size() < 14 || datagram[0] != 0xF3 || datagram[1] != 0xF5) {
        return f;
    }
    std::copy(datagram.begin() + 4, datagram.begin() + 10, f.mac.begin());
    f.command = static_cast<uint16_t>(datagram[10] << 8 | datagram[11]);
    f.payload.assign(datagram.begin() + 14, datagram.end());
    return f;
}

// Verifies a sent secure frame as the gateway would, under `slot` loaded with `key`, at the time
// the session value names. Returns the protected data, or nothing with `ok` false.
inline std::vector<uint8_t> OpenSecure(std::vector<uint8_t> datagram, int slot, const uint8_t* key,
                                       uint32_t now, bool& ok)
{
    ok = false;
    if (datagram.size() < 15 || datagram[14] != slot) {
        return {};
    }
    FrameContext gatewayKeys;
    KeySlotLoad(gatewayKeys, slot, key);
    SecureFrameCheck check;
    if (FrameVerifySecure(gatewayKeys, check, datagram.data(), datagram.size(), 1, slot, now) != SECURE_OK) {
        return {};
    }
    ok = check.sessionValue == now;
    return {check.data, check.data + check.dataLength};
}

} // namespace quarnel::test
