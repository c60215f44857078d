#pragma once

#include "device/AdapterInfo.h"
#include "device/GatewayRecordV2.h"
#include "device/DatagramSender.h"
#include "device/MacAddress.h"
#include "protocol/SecureFrame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarnel {

// Second-generation commands (the command field of the frame header).
inline constexpr uint16_t V2_ACK = 0x1010;
inline constexpr uint16_t V2_NAK = 0x1020;
inline constexpr uint16_t V2_REQUEST = 0x1130;
inline constexpr uint16_t V2_STATUS_REPLY = 0x1140;
inline constexpr uint16_t V2_SESSION_REPLY = 0x1150;
inline constexpr uint16_t V2_SET_PASSWORD = 0x2100;
inline constexpr uint16_t V2_SET_KEYS = 0x2200;
inline constexpr uint16_t V2_SET_PARAMETERS = 0x2300;

// The one payload byte of V2_REQUEST.
inline constexpr uint8_t REQUEST_STATUS = 1;
inline constexpr uint8_t REQUEST_SESSION = 2;

inline constexpr size_t V2_HEADER_LENGTH = 12;   // the header after the magic F3 F5, in address mode 2
inline constexpr size_t V2_IDENTITY_LENGTH = 11; // identity block opening a status reply's payload
inline constexpr size_t V2_SESSION_REPLY_LENGTH = 28;
inline constexpr size_t V2_KEY_SET_LENGTH = 36;

// The header of a received frame, bytes after the magic.
struct V2Header
{
    uint8_t mode = 0;
    uint8_t addressLength = 0;
    MacAddress mac{}; // six address bytes, whatever the mode
    uint16_t command = 0;
    uint16_t payloadLength = 0;
};

// Payload of V2_SESSION_REPLY.
struct V2SessionReply
{
    std::array<uint8_t, 4> passwordCheck{}; // bytes 16-19 of the gateway's password hash; zero: none
    uint32_t keyCheck = 0;
    uint32_t sessionValue = 0; // carried by every following secure frame
    std::array<uint8_t, 16> sessionKey{};

    // The check value read big-endian, as the records keep it.
    uint32_t PasswordCheckValue() const;
    bool HasPassword() const;
};

// False, leaving `out` unchanged, when fewer than 28 payload bytes arrived: a cut session reply is
// not trusted for keys.
bool ParseV2SessionReply(const uint8_t* payload, size_t length, V2SessionReply& out);

// Which key slot and key material a secure frame uses: the session key in slot 1 while the password
// hash held is all zero (no password), else slot 2 with bytes 0-15 of that hash.
struct V2KeyChoice
{
    uint8_t slot = 0;
    std::array<uint8_t, 16> key{};
};
V2KeyChoice ChooseV2Key(const std::array<uint8_t, 20>& passwordHash, const V2SessionReply& session);

// What one received frame held: its header, the bytes it used, and the record of a status reply.
struct V2ParsedFrame
{
    V2Header header;
    size_t consumed = 0;
    std::unique_ptr<GatewayRecordV2> record; // none unless the frame was a V2_STATUS_REPLY
};

// Reads the 12-byte header and adds the bytes it covers to `consumed`. Works on the bytes after the
// magic F3 F5 and never reads past `available`; header bytes missing at the end read as zero.
V2Header ParseV2Header(const uint8_t* frame, size_t available, size_t& consumed);

// The frames the tool sends, whole (from the magic F3 F5), built without sending them; empty when
// the frame cannot be built. Secure frames load `slot` of `context` (1 with the session key, 2 with
// the 16 bytes of key material; any other slot builds nothing) and take its next nonce.
std::vector<uint8_t> BuildV2Plain(uint16_t command, const uint8_t* data, size_t length,
                                  const MacAddress* mac);
std::vector<uint8_t> BuildV2SessionRequest(const MacAddress& mac);
std::vector<uint8_t> BuildV2Secure(FrameContext& context, uint16_t command, const uint8_t* clear,
                                   size_t clearLength, const uint8_t* data, size_t dataLength, uint8_t slot,
                                   const MacAddress* mac, const uint8_t* keyMaterial, uint32_t sessionValue);
// V2_SET_PARAMETERS to the record's MAC address: clear part the slot byte, data its parameter set.
// Empty when a text of the record does not fit its element.
std::vector<uint8_t> BuildV2ParameterSet(FrameContext& context, const GatewayRecordV2& record,
                                         const uint8_t* keyMaterial, uint8_t slot, uint32_t sessionValue);

// Sends v2 requests through the chosen adapter and turns received v2 frames into device records.
// Copyable: a configuration dialog works on a copy of the view's object. Copies share the frame
// context (key slots and nonces), so successive nonces of one run always differ.
class ComProtocolVer2 final
{
public:
    // Makes the frame context that this object and all its copies use.
    ComProtocolVer2();

    FrameContext& Context() const { return *m_context; }

    void SetAdapter(const AdapterInfo& adapter) { m_adapter = adapter; }
    const AdapterInfo& Adapter() const { return m_adapter; }
    // Not owned; without a sender nothing is sent and the send operations return false.
    void SetSender(DatagramSender* sender) { m_sender = sender; }

    // Plain V2_REQUEST with REQUEST_STATUS to every gateway.
    bool SendStatusRequest();
    // Plain V2_REQUEST with REQUEST_SESSION to one gateway.
    bool SendSessionRequest(const MacAddress& mac);
    // A plain mode-2 frame to `mac`, or to every gateway when `mac` is null. False, without sending,
    // when the frame cannot be built.
    bool SendPlain(uint16_t command, const uint8_t* data, size_t length, const MacAddress* mac = nullptr);
    // A secure mode-2 frame. Loads slot 2 from the 16 bytes of key material when `slot` is 2, else
    // slot 1. Only slots 1 and 2 are ever sent from here: any other slot number returns false unsent.
    bool SendSecure(uint16_t command, const uint8_t* clear, size_t clearLength, const uint8_t* data,
                    size_t dataLength, uint8_t slot, const MacAddress* mac, const uint8_t* keyMaterial,
                    uint32_t sessionValue);
    // V2_SET_PARAMETERS to the record's MAC address: clear part the slot byte, data its parameter set.
    // False, without sending, when a text of the record does not fit its element.
    bool SendParameterSet(const GatewayRecordV2& record, const uint8_t* keyMaterial, uint8_t slot,
                          uint32_t sessionValue);

    // The receiving side works on the bytes after the magic F3 F5 and never reads past `available`;
    // header and identity bytes missing at the end read as zero. Counts never exceed `available`.

    // Parses a frame: it uses the header alone, or for a V2_STATUS_REPLY the whole rest of the
    // datagram, whose record it returns. The caller decides where the record goes.
    static V2ParsedFrame ParseFrame(const uint8_t* frame, size_t available);
    // Decodes the status reply that follows the header (`consumed` counts from the frame start).
    static std::unique_ptr<GatewayRecordV2> ParseStatusReply(const uint8_t* frame, size_t available,
                                                           size_t& consumed);

private:
    bool Send(std::vector<uint8_t> frame);

    AdapterInfo m_adapter;
    DatagramSender* m_sender = nullptr;
    std::shared_ptr<FrameContext> m_context;
};

} // namespace quarnel
