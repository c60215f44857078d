/*
 * Builds and parses second-generation gateway frames. Each build function composes a whole frame
 * in a zeroed stack buffer of DATAGRAM_BUFFER_SIZE and returns it as a vector, or empty on
 * failure. Secure builds first load a key slot of the shared FrameContext. ComProtocolVer2 wraps
 * the builders: it sends every frame as a broadcast out of the stored adapter through the stored
 * sender, and wipes the frame afterwards. On the receiving side, ParseFrame reads the fixed header
 * and, for a status reply only, the identity block and the parameter elements after it. Every read
 * goes through ByteReader, so bytes missing at the end read as zero and nothing past `available`
 * is touched.
 */
#include "device/ComProtocolVer2.h"

#include "device/ByteReader.h"
#include "device/DatagramSource.h"
#include "device/ParameterElements.h"
#include "protocol/FrameCodec.h"
#include "protocol/SecretWipe.h"
#include "protocol/SecureFrame.h"

#include <algorithm>
#include <cctype>

namespace quarnel {

namespace {

FrameAddress DestinationOf(const MacAddress* mac)
{
    // A null MAC reaches FrameMacAddress as null, which the send operations use for every gateway.
    return FrameMacAddress(mac != nullptr ? mac->data() : nullptr);
}

// The status reply's product number travels as four hex-coded decimal digits.
uint16_t DecimalFromHexDigits(uint16_t coded)
{
    // Each nibble is taken as one decimal digit: 0x1234 gives 1234. A nibble above 9 is not
    // rejected, so 0x00A0 gives 100.
    return static_cast<uint16_t>(1000 * (coded >> 12 & 0xF) + 100 * (coded >> 8 & 0xF) +
                                 10 * (coded >> 4 & 0xF) + (coded & 0xF));
}

} // namespace

uint32_t V2SessionReply::PasswordCheckValue() const
{
    // Bytes 12 34 56 78 give 0x12345678.
    return static_cast<uint32_t>(passwordCheck[0]) << 24 | static_cast<uint32_t>(passwordCheck[1]) << 16 |
           static_cast<uint32_t>(passwordCheck[2]) << 8 | passwordCheck[3];
}

bool V2SessionReply::HasPassword() const
{
    // A check value of zero is how the reply says the gateway has no password.
    return PasswordCheckValue() != 0;
}

bool ParseV2SessionReply(const uint8_t* payload, size_t length, V2SessionReply& out)
{
    // The length check comes first so the raw copies of bytes 0-27 below stay in bounds; bytes
    // past 28 are ignored.
    if (payload == nullptr || length < V2_SESSION_REPLY_LENGTH) {
        return false;
    }
    const ByteReader in(payload, length);
    // Layout: bytes 0-3 password check, 4-7 key check, 8-11 session value, 12-27 session key.
    std::copy(payload, payload + 4, out.passwordCheck.begin());
    out.keyCheck = in.U32(4);
    out.sessionValue = in.U32(8);
    std::copy(payload + 12, payload + 28, out.sessionKey.begin());
    return true;
}

V2KeyChoice ChooseV2Key(const std::array<uint8_t, 20>& passwordHash, const V2SessionReply& session)
{
    V2KeyChoice choice;
    // An all-zero hash stands for no password.
    const bool noPassword =
        std::all_of(passwordHash.begin(), passwordHash.end(), [](uint8_t b) { return b == 0; });
    if (noPassword) {
        choice.slot = SLOT_SESSION;
        choice.key = session.sessionKey;
    } else {
        choice.slot = SLOT_PASSWORD;
        // Only the first 16 of the 20 hash bytes become the key.
        std::copy(passwordHash.begin(), passwordHash.begin() + 16, choice.key.begin());
    }
    return choice;
}

std::vector<uint8_t> BuildV2Plain(uint16_t command, const uint8_t* data, size_t length, const MacAddress* mac)
{
    uint8_t buffer[DATAGRAM_BUFFER_SIZE] = {};
    const int total = FrameBuildPlain(buffer, sizeof buffer, DestinationOf(mac), command, data, length);
    // A total of zero or less is a failed build and gives an empty vector, which Send refuses.
    if (total <= 0) {
        return {};
    }
    return {buffer, buffer + total};
}

std::vector<uint8_t> BuildV2SessionRequest(const MacAddress& mac)
{
    // The request's whole payload is this one byte.
    const uint8_t request = REQUEST_SESSION;
    return BuildV2Plain(V2_REQUEST, &request, 1, &mac);
}

std::vector<uint8_t> BuildV2Secure(FrameContext& context, uint16_t command, const uint8_t* clear,
                                   size_t clearLength, const uint8_t* data, size_t dataLength, uint8_t slot,
                                   const MacAddress* mac, const uint8_t* keyMaterial, uint32_t sessionValue)
{
    // Only the session and password slots are loaded here; a frame built with another slot would go
    // out under whatever that slot happened to hold, unprotected if it was never loaded.
    if (slot != SLOT_SESSION && slot != SLOT_PASSWORD) {
        return {};
    }
    // A nonzero result from KeySlotLoad is a failure, and nothing is built under a slot that did
    // not load.
    if (KeySlotLoad(context, slot, keyMaterial) != 0) {
        return {};
    }
    uint8_t buffer[DATAGRAM_BUFFER_SIZE] = {};
    const int total = FrameBuildSecure(context, buffer, sizeof buffer, DestinationOf(mac), command, clear,
                                       clearLength, data, dataLength, sessionValue, slot);
    std::vector<uint8_t> frame;
    // A failed build leaves the vector empty.
    if (total > 0) {
        frame.assign(buffer, buffer + total);
    }
    // The stack buffer is cleared whether or not the build succeeded, so only the returned vector
    // holds the frame.
    SecretWipe(buffer, sizeof buffer);
    return frame;
}

std::vector<uint8_t> BuildV2ParameterSet(FrameContext& context, const GatewayRecordV2& record,
                                         const uint8_t* keyMaterial, uint8_t slot, uint32_t sessionValue)
{
    // Empty when a text of the record does not fit its element.
    const std::optional<std::vector<uint8_t>> elements = EncodeParameterSet(record);
    if (!elements) {
        return {};
    }
    // The slot number travels twice: as the one-byte clear part and as the key slot the frame is
    // secured with.
    return BuildV2Secure(context, V2_SET_PARAMETERS, &slot, 1, elements->data(), elements->size(), slot,
                         &record.m_mac, keyMaterial, sessionValue);
}

// Made once here; copies of this object share it, so nonces keep advancing across copies.
ComProtocolVer2::ComProtocolVer2() : m_context(std::make_shared<FrameContext>())
{}

bool ComProtocolVer2::Send(std::vector<uint8_t> frame)
{
    // Short-circuits: an empty frame or a missing sender returns false without any call to
    // SendBroadcast.
    const bool sent = !frame.empty() && m_sender != nullptr &&
                      m_sender->SendBroadcast(m_adapter, frame.data(), frame.size());
    // The frame is this function's own vector and is wiped whether or not it went out.
    SecretWipe(frame.data(), frame.size());
    return sent;
}

bool ComProtocolVer2::SendStatusRequest()
{
    const uint8_t request = REQUEST_STATUS;
    return SendPlain(V2_REQUEST, &request, 1, &BROADCAST_MAC);
}

bool ComProtocolVer2::SendSessionRequest(const MacAddress& mac)
{
    return Send(BuildV2SessionRequest(mac));
}

bool ComProtocolVer2::SendPlain(uint16_t command, const uint8_t* data, size_t length, const MacAddress* mac)
{
    return Send(BuildV2Plain(command, data, length, mac));
}

bool ComProtocolVer2::SendSecure(uint16_t command, const uint8_t* clear, size_t clearLength,
                                 const uint8_t* data, size_t dataLength, uint8_t slot, const MacAddress* mac,
                                 const uint8_t* keyMaterial, uint32_t sessionValue)
{
    return Send(BuildV2Secure(*m_context, command, clear, clearLength, data, dataLength, slot, mac,
                              keyMaterial, sessionValue));
}

bool ComProtocolVer2::SendParameterSet(const GatewayRecordV2& record, const uint8_t* keyMaterial, uint8_t slot,
                                       uint32_t sessionValue)
{
    return Send(BuildV2ParameterSet(*m_context, record, keyMaterial, slot, sessionValue));
}

V2Header ParseV2Header(const uint8_t* frame, size_t available, size_t& consumed)
{
    const ByteReader in(frame, available);
    V2Header header;
    // Header layout: byte 0 mode, 1 address length, 2-7 MAC, 8-9 command, 10-11 payload length.
    header.mode = in.U8(0);
    header.addressLength = in.U8(1);
    for (size_t i = 0; i < header.mac.size(); ++i) {
        header.mac[i] = in.U8(2 + i);
    }
    header.command = in.U16(8);
    header.payloadLength = in.U16(10);
    // Adds to the count the caller passed in, clamped to the bytes present: with 5 bytes available
    // and 0 consumed, the result is 5.
    consumed = std::min(consumed + V2_HEADER_LENGTH, in.Length());
    return header;
}

V2ParsedFrame ComProtocolVer2::ParseFrame(const uint8_t* frame, size_t available)
{
    V2ParsedFrame parsed;
    parsed.header = ParseV2Header(frame, available, parsed.consumed);
    // Frames with any other command are read only as far as their header.
    if (parsed.header.command == V2_STATUS_REPLY) {
        parsed.record = ParseStatusReply(frame, available, parsed.consumed);
    }
    return parsed;
}

std::unique_ptr<GatewayRecordV2> ComProtocolVer2::ParseStatusReply(const uint8_t* frame, size_t available,
                                                                 size_t& consumed)
{
    const ByteReader in(frame, available);
    const size_t start = consumed;
    auto record = std::make_unique<GatewayRecordV2>();

    // The product code is at most 3 bytes, cut at the first zero.
    record->m_productCode = in.ZeroEndedText(start, 3);
    // The type is inferred from the product code only while still 0, case-insensitively: "TOT"
    // gives 2 and "PIC" gives 3.
    if (record->m_type == 0) {
        std::string lowered = record->m_productCode;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        if (lowered == "tot") {
            record->m_type = 2;
        } else if (lowered == "pic") {
            record->m_type = 3;
        }
    }
    // Bytes 3-4 carry the product number as hex-coded decimal digits.
    record->m_pid = DecimalFromHexDigits(in.U16(start + 3));
    record->m_swMajor = in.U8(start + 5);
    record->m_swMinor = in.U8(start + 6);
    // Bytes 7-8 hold the year; bytes 9 and 10 hold the month and day.
    record->m_revYear = in.U16(start + 7);
    record->m_revMonth = in.U8(start + 9);
    record->m_revDay = in.U8(start + 10);

    // The 11-byte identity block is counted, clamped to the bytes present.
    consumed = std::min(start + V2_IDENTITY_LENGTH, in.Length());
    if (consumed < in.Length()) {
        // The elements use the rest of the datagram; DecodeElements' count of bytes it used is
        // added to `consumed`.
        consumed += DecodeElements(*record, frame + consumed, in.Length() - consumed);
    }
    return record;
}

} // namespace quarnel
