/*
 * Checks the frames ComProtocolVer2 sends through a RecordingSender: plain requests, secure frames
 * with key slots and session values, and parameter sets built from a GatewayRecordV2. Every sent
 * frame starts with F3 F5 followed by the 12-byte header, so payloads begin at byte 14. Secure
 * frames are also opened on the gateway side with KeySlotLoad and FrameVerifySecure to prove the
 * right slot and key were used. Tests that fix the nonce through Context().SetNonceSource reset it
 * afterwards, since protocol objects and their copies share one nonce sequence.
 */
#include "ComProtocolVer2Fixture.h"
#include "device/ParameterElements.h"
#include "protocol/PasswordHash.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quarnel {
namespace {

using test::Bytes;
using test::ComProtocolVer2Test;
using test::GATEWAY;
using test::Hex;

TEST_F(ComProtocolVer2Test, StatusAndSessionRequests)
{
    EXPECT_TRUE(protocol.SendStatusRequest());
    EXPECT_TRUE(protocol.SendSessionRequest(GATEWAY));
    ASSERT_EQ(sender.sent.size(), 2u);
    // Broadcast to FF:FF:FF:FF:FF:FF with command 0x1130, length 1 and payload byte 1. The session
    // request below differs only in its address and a payload of 2.
    EXPECT_EQ(sender.sent[0].bytes, Bytes({0xF3, 0xF5, 0x02, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11,
                                           0x30, 0x00, 0x01, 0x01}));
    EXPECT_EQ(sender.sent[1].bytes, Bytes({0xF3, 0xF5, 0x02, 0x06, 0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 0x11,
                                           0x30, 0x00, 0x01, 0x02}));
    EXPECT_EQ(sender.sent[0].adapter.address, "192.0.2.1");
}

TEST_F(ComProtocolVer2Test, SendPlainReportsBuilderAndSenderFailures)
{
    // 1500 - 14 payload bytes fill exactly 1500 with the 2-byte preamble and 12-byte header; one
    // byte more is refused.
    const std::vector<uint8_t> fits(1500 - 14, 0x11);
    EXPECT_TRUE(protocol.SendPlain(V2_ACK, fits.data(), fits.size(), &GATEWAY));
    const std::vector<uint8_t> tooLong(1500 - 13, 0x11);
    EXPECT_FALSE(protocol.SendPlain(V2_ACK, tooLong.data(), tooLong.size(), &GATEWAY));
    // A null payload with a nonzero length is refused, so only the first frame reaches the sender.
    EXPECT_FALSE(protocol.SendPlain(V2_ACK, nullptr, 1));
    EXPECT_EQ(sender.sent.size(), 1u);

    // A sender that reports failure, or no sender at all, makes the send return false.
    sender.result = false;
    EXPECT_FALSE(protocol.SendStatusRequest());
    ComProtocolVer2 unconnected;
    EXPECT_FALSE(unconnected.SendStatusRequest());
}

// Secure frames are checked the way the gateway checks them: with the slot loaded from the key it is
// expected to use, at a time equal to the session value.
struct SecureCase
{
    const char* name;
    std::array<uint8_t, 20> knownHash;
    uint8_t slot;
};

TEST_F(ComProtocolVer2Test, ParameterSetUsesTheKeyChoice)
{
    V2SessionReply session;
    // Its 28 payload bytes are a zero password check, key check 7, session value 0x5F5E1000 and
    // the session key 0 to 15.
    ASSERT_TRUE(ParseV2SessionReply(Bytes({0, 0, 0, 0, 0, 0, 0, 7, 0x5F, 0x5E, 0x10, 0x00, 0,  1,
                                           2, 3, 4, 5, 6, 7, 8, 9, 10,   11,   12,   13,   14, 15})
                                        .data(),
                                    28, session));
    std::array<uint8_t, 20> hash1234{};
    PasswordHash("1234", hash1234.data());

    GatewayRecordV2 record;
    record.m_mac = GATEWAY;
    record.m_description = "Lager";
    record.m_hostname = "RQ58-0A1B2C";
    record.m_regKind = REG_HOSTNAME;
    record.m_port = 7211;
    const auto elements = *EncodeParameterSet(record);

    const SecureCase cases[] = {{"no password", {}, SLOT_SESSION},
                                {"password 1234", hash1234, SLOT_PASSWORD}};
    for (const auto& c : cases) {
        // An all-zero known hash selects the session slot; the hash of "1234" selects the password
        // slot.
        const V2KeyChoice key = ChooseV2Key(c.knownHash, session);
        ASSERT_EQ(key.slot, c.slot) << c.name;
        sender.sent.clear();
        ASSERT_TRUE(protocol.SendParameterSet(record, key.key.data(), key.slot, session.sessionValue))
            << c.name;
        ASSERT_EQ(sender.sent.size(), 1u);
        std::vector<uint8_t> frame = sender.sent[0].bytes;
        // 14 header bytes, 1 clear slot byte, 20 bytes of secure framing, then the encoded
        // elements.
        ASSERT_EQ(frame.size(), 14u + 1 + 20 + elements.size());
        EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 12),
                  Bytes({0xF3, 0xF5, 0x02, 0x06, 0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 0x23, 0x00}));
        // Byte 14 is the clear part, which carries the slot number.
        EXPECT_EQ(frame[14], c.slot) << c.name;

        const std::array<uint8_t, 16> expectedKey =
            c.slot == SLOT_SESSION ? session.sessionKey
                                   : std::array<uint8_t, 16>{0x7f, 0xba, 0xb6, 0x2a, 0x04, 0x4d, 0xf8, 0x3f,
                                                             0xbe, 0x4d, 0x54, 0xe5, 0xec, 0x49, 0xfc, 0xbc};
        // For the password slot the gateway is loaded with the fixed 16-byte key expected for that
        // password, not with the hash.
        ASSERT_EQ(KeySlotLoad(gatewayKeys, c.slot, expectedKey.data()), 0);
        SecureFrameCheck check;
        // The clear length is 1, and the time given equals the session value.
        ASSERT_EQ(FrameVerifySecure(gatewayKeys, check, frame.data(), frame.size(), 1, c.slot,
                                    session.sessionValue),
                  SECURE_OK)
            << c.name;
        EXPECT_EQ(std::vector<uint8_t>(check.data, check.data + check.dataLength), elements) << c.name;

        // The other slot's key does not open it.
        const int otherSlot = c.slot == SLOT_SESSION ? SLOT_PASSWORD : SLOT_SESSION;
        const auto& otherKey = c.slot == SLOT_SESSION ? key.key : session.sessionKey;
        std::vector<uint8_t> again = sender.sent[0].bytes;
        // Loading the other slot with a different key must fail the MAC check on the same bytes.
        ASSERT_EQ(
            KeySlotLoad(gatewayKeys, otherSlot, c.slot == SLOT_SESSION ? hash1234.data() : otherKey.data()),
            0);
        SecureFrameCheck wrong;
        EXPECT_EQ(FrameVerifySecure(gatewayKeys, wrong, again.data(), again.size(), 1, otherSlot,
                                    session.sessionValue),
                  SECURE_BAD_MAC)
            << c.name;
    }
}

TEST_F(ComProtocolVer2Test, KeySetAndPasswordFrameLengths)
{
    const std::array<uint8_t, 16> key{1};
    const uint8_t slot = SLOT_PASSWORD;
    const std::array<uint8_t, V2_KEY_SET_LENGTH> keySet{};
    const std::array<uint8_t, 20> newHash{};
    ASSERT_TRUE(protocol.SendSecure(V2_SET_KEYS, &slot, 1, keySet.data(), keySet.size(), slot, &GATEWAY,
                                    key.data(), 1000));
    ASSERT_TRUE(protocol.SendSecure(V2_SET_PASSWORD, &slot, 1, newHash.data(), newHash.size(), slot, &GATEWAY,
                                    key.data(), 1000));
    ASSERT_EQ(sender.sent.size(), 2u);
    // The length field counts 1 slot byte, 20 secure bytes and the data: 1 + 20 + 36 = 57 for the
    // key set and 1 + 20 + 20 = 41 for a new password hash.
    EXPECT_EQ(sender.sent[0].bytes[12] << 8 | sender.sent[0].bytes[13], 57);
    EXPECT_EQ(sender.sent[1].bytes[12] << 8 | sender.sent[1].bytes[13], 41);
}

TEST_F(ComProtocolVer2Test, SecureFramesOnlyLeaveWithTheSessionOrPasswordSlot)
{
    const std::array<uint8_t, 16> key{1};
    // Only the session and password slots may send; 0, 3, 4 and 5 are refused before anything goes
    // out.
    for (const uint8_t slot : std::initializer_list<uint8_t>{0, 3, 4, 5}) {
        EXPECT_FALSE(protocol.SendSecure(V2_SET_KEYS, &slot, 1, nullptr, 0, slot, &GATEWAY, key.data(), 1))
            << int{slot};
    }
    const uint8_t slot = SLOT_SESSION;
    // A null key is refused, and so is data that cannot fit one datagram.
    EXPECT_FALSE(protocol.SendSecure(V2_SET_KEYS, &slot, 1, nullptr, 0, slot, &GATEWAY, nullptr, 1));
    const std::vector<uint8_t> tooLong(1500, 0);
    EXPECT_FALSE(protocol.SendSecure(V2_SET_PARAMETERS, &slot, 1, tooLong.data(), tooLong.size(), slot,
                                     &GATEWAY, key.data(), 1));
    EXPECT_TRUE(sender.sent.empty());
}

// Nonce source that hands out the bytes of the vector passed as context. It copies every byte of
// that vector, so the vector must not be longer than SECURE_NONCE_SIZE.
bool FixedNonce(void* context, uint8_t nonce[SECURE_NONCE_SIZE])
{
    const auto* fixed = static_cast<const std::vector<uint8_t>*>(context);
    std::copy(fixed->begin(), fixed->end(), nonce);
    return true;
}

// The complete secure frames of the known-answer file, sent through the protocol object with the nonce
// fixed.
TEST_F(ComProtocolVer2Test, SendsTheKnownSecureFramesByteForByte)
{
    // The path is relative, so the test only finds the file when run from the source tree.
    std::ifstream file("tests/data/testvectors/secure_frames.tsv");
    ASSERT_TRUE(file) << "run from the source tree";
    std::string line;
    int rows = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name, command, slot, key, nonce, session, data, frame;
        // Each row has eight tab-separated fields. The command and session value are hex, the slot
        // is decimal, and key, nonce, data and frame are hex byte strings.
        ASSERT_TRUE(std::getline(fields, name, '\t') && std::getline(fields, command, '\t') &&
                    std::getline(fields, slot, '\t') && std::getline(fields, key, '\t') &&
                    std::getline(fields, nonce, '\t') && std::getline(fields, session, '\t') &&
                    std::getline(fields, data, '\t') && std::getline(fields, frame, '\t'));
        ++rows;
        std::vector<uint8_t> fixedNonce = Hex(nonce);
        protocol.Context().SetNonceSource(FixedNonce, &fixedNonce);
        const auto slotByte = static_cast<uint8_t>(std::stoul(slot));
        const auto keyBytes = Hex(key);
        const auto dataBytes = Hex(data);
        sender.sent.clear();
        EXPECT_TRUE(protocol.SendSecure(static_cast<uint16_t>(std::stoul(command, nullptr, 16)), &slotByte, 1,
                                        dataBytes.data(), dataBytes.size(), slotByte, &GATEWAY,
                                        keyBytes.data(),
                                        static_cast<uint32_t>(std::stoul(session, nullptr, 16))))
            << name;
        // The fixed nonce is dropped after each row so later sends draw nonces normally again.
        protocol.Context().SetNonceSource(nullptr, nullptr);
        ASSERT_EQ(sender.sent.size(), 1u);
        EXPECT_EQ(sender.sent[0].bytes, Hex(frame)) << name;
    }
    // Four rows are expected, so a truncated file or misread comment lines show up as a failure.
    EXPECT_EQ(rows, 4);
}

// A parameter set is the secure V2_SET_PARAMETERS frame of the record's element list, slot byte as the
// clear part, to the record's MAC address.
TEST_F(ComProtocolVer2Test, ParameterSetIsTheSecureFrameOfTheEncodedRecord)
{
    GatewayRecordV2 record;
    record.m_mac = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
    record.m_description = "Lager";
    record.m_netFlags = FLAG_STATIC_IP | FLAG_STATIC_DNS;
    record.m_port = 7211;
    const std::array<uint8_t, 16> key{9, 8, 7};
    const std::vector<uint8_t> elements = *EncodeParameterSet(record);
    std::vector<uint8_t> fixedNonce{1, 2, 3, 4, 5, 6, 7, 8};
    for (const uint8_t slot : std::initializer_list<uint8_t>{SLOT_SESSION, SLOT_PASSWORD}) {
        sender.sent.clear();
        // The nonce is set once for both sends, and each send draws the same eight bytes, so the
        // two frames can be compared byte for byte.
        protocol.Context().SetNonceSource(FixedNonce, &fixedNonce);
        ASSERT_TRUE(protocol.SendParameterSet(record, key.data(), slot, 0x5F5E1000));
        ASSERT_TRUE(protocol.SendSecure(V2_SET_PARAMETERS, &slot, 1, elements.data(), elements.size(), slot,
                                        &record.m_mac, key.data(), 0x5F5E1000));
        protocol.Context().SetNonceSource(nullptr, nullptr);
        ASSERT_EQ(sender.sent.size(), 2u);
        EXPECT_EQ(sender.sent[0].bytes, sender.sent[1].bytes);
        EXPECT_EQ(sender.sent[0].bytes.size(), 14u + 1 + 20 + elements.size());
    }
}

// Counts the calls made to CountedNonce. Each test sets it back to 0 before use.
int noncesDrawn = 0;

bool CountedNonce(void*, uint8_t nonce[SECURE_NONCE_SIZE])
{
    ++noncesDrawn;
    // Every byte of the nonce is the draw count, so the first nonce byte of a frame shows which
    // draw it got.
    std::fill(nonce, nonce + SECURE_NONCE_SIZE, static_cast<uint8_t>(noncesDrawn));
    return true;
}

// A dialog works on a copy of the view's protocol object: both must draw from one nonce sequence, or
// their frames under one key could share a keystream. A protocol object made apart has its own.
TEST_F(ComProtocolVer2Test, CopiesShareOneNonceSequence)
{
    noncesDrawn = 0;
    protocol.Context().SetNonceSource(CountedNonce, nullptr);
    const ComProtocolVer2 copy = protocol;
    ComProtocolVer2 apart;
    apart.SetSender(&sender);
    const std::array<uint8_t, 16> key{1};
    const uint8_t slot = SLOT_SESSION;
    const ComProtocolVer2* const senders[] = {&protocol, &copy, &protocol, &apart};
    for (const ComProtocolVer2* sending : senders) {
        // Each send goes through a further copy, as a dialog would.
        ComProtocolVer2 through = *sending;
        ASSERT_TRUE(through.SendSecure(V2_SET_KEYS, &slot, 1, nullptr, 0, slot, &GATEWAY, key.data(), 1));
    }
    // Three draws come from protocol and its copies; apart uses its own nonce source and does not
    // touch the counter.
    EXPECT_EQ(noncesDrawn, 3);
    ASSERT_EQ(sender.sent.size(), 4u);
    for (int frame = 0; frame < 3; ++frame) {
        // Byte 15 is the first nonce byte after the header and slot byte, so draws 1, 2 and 3 show
        // one shared sequence.
        EXPECT_EQ(sender.sent[frame].bytes[15], frame + 1) << frame;
    }
    protocol.Context().SetNonceSource(nullptr, nullptr);
}

TEST(V2SessionReply, ParsesTheReplyAndRefusesACutOne)
{
    const auto payload =
        Bytes({0xA1, 0xB2, 0xC3, 0xD4, 0x00, 0x00, 0x01, 0x02, 0x5F, 0x5E, 0x10, 0x00, 0,  1,
               2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14, 15});
    V2SessionReply reply;
    ASSERT_TRUE(ParseV2SessionReply(payload.data(), payload.size(), reply));
    // A nonzero password check means the gateway has a password; bytes 4 to 7 give key check
    // 0x0102, and bytes 8 to 11 give the session value in big-endian order.
    EXPECT_EQ(reply.PasswordCheckValue(), 0xA1B2C3D4u);
    EXPECT_TRUE(reply.HasPassword());
    EXPECT_EQ(reply.keyCheck, 0x0102u);
    EXPECT_EQ(reply.sessionValue, 0x5F5E1000u);
    EXPECT_EQ(reply.sessionKey[15], 15);
    for (size_t cut = 0; cut < V2_SESSION_REPLY_LENGTH; ++cut) {
        const std::vector<uint8_t> shorter(payload.begin(),
                                           payload.begin() + static_cast<std::ptrdiff_t>(cut));
        V2SessionReply untouched;
        // Any reply shorter than V2_SESSION_REPLY_LENGTH is refused and leaves the output
        // untouched, so its session value stays 0.
        EXPECT_FALSE(ParseV2SessionReply(shorter.data(), shorter.size(), untouched)) << cut;
        EXPECT_EQ(untouched.sessionValue, 0u);
    }
}

} // namespace
} // namespace quarnel
