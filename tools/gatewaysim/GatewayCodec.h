#pragma once

#include "device/GatewayRecord.h"
#include "device/GatewayRecordV2.h"
#include "device/MacAddress.h"

#include <array>
#include <cstdint>
#include <vector>

// The gateway's side of the wire: the frames a gateway sends. The tool's libraries only decode
// these, so the encoders live with the simulator.
namespace quarnel {

inline constexpr size_t V1_STATUS_DATA_LENGTH = 68; // 66 bytes in use, two reserved

// V1_STATUS_REPLY from the record's MAC address, with the given uptime.
std::vector<uint8_t> EncodeV1StatusReply(const GatewayRecord& record, uint32_t uptime);
// V1_ANSWER with one answer letter, V1_ACCEPTED, and V1_KEY_REPLY 'S' with the key text.
std::vector<uint8_t> EncodeV1Answer(const MacAddress& mac, uint8_t letter);
std::vector<uint8_t> EncodeV1Accepted(const MacAddress& mac);
std::vector<uint8_t> EncodeV1KeyReply(const MacAddress& mac, const std::string& key);

// V2_STATUS_REPLY: identity block, then the elements in the order gateways send them, including
// elements the tool does not know (types 20 and 23) and the host-status element it discards.
std::vector<uint8_t> EncodeV2StatusReply(const GatewayRecordV2& record, uint32_t uptime);

// V2_SESSION_REPLY: password check (hash bytes 16-19), key check, session value, session key.
std::vector<uint8_t> EncodeV2SessionReply(const MacAddress& mac, const std::array<uint8_t, 20>& passwordHash,
                                          uint32_t keyCheck, uint32_t sessionValue,
                                          const std::array<uint8_t, 16>& sessionKey);

// Why a secure command was refused; the third byte of a NAK's payload.
enum class NakReason : uint8_t
{
    Malformed = 1,
    BadCode = 2,
    Stale = 3,
    WrongSlot = 4,
    BadData = 5,
};

// V2_ACK / V2_NAK: payload = the answered command (big-endian), for a NAK followed by the reason.
std::vector<uint8_t> EncodeV2Ack(const MacAddress& mac, uint16_t command);
std::vector<uint8_t> EncodeV2Nak(const MacAddress& mac, uint16_t command, NakReason reason);

// Product numbers travel as four hex-coded decimal digits: 135 is 01 35.
uint16_t ToHexCodedDecimal(uint16_t value);

} // namespace quarnel
