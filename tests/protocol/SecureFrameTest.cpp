/*
 * Tests secure frames: FrameBuildSecure seals data under one of the four key slots of a
 * FrameContext, and FrameReceiveSecure or FrameVerifySecure checks the frame and gives the data
 * back. As the offsets below show, the plain header is followed by the clear part and an 8-byte
 * nonce, which is at offset 15 behind a MAC header. After the nonce come the 4-byte big-endian
 * session value, the data and an 8-byte SipHash code over the frame from byte 2, all three
 * encrypted with Rabbit using the nonce as IV. Each frame draws one nonce from the context's
 * counter or from a source set with SetNonceSource. The receiver refuses session values outside a
 * window around its own.
 */
#include "protocol/SecureFrame.h"

#include "protocol/Rabbit.h"
#include "protocol/SipHash.h"
#include "VectorFile.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace quarnel {
namespace {

using test::Hex;
using test::ReadVectors;
using test::ToHex;

// The gateway MAC that tool-style frames are sent to, and a 16-byte key for the session slot.
const uint8_t kGatewayMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
const std::vector<uint8_t> kSessionKey = Hex("000102030405060708090a0b0c0d0e0f");
const std::vector<uint8_t> kParameters =
    Hex("01054c61676572070100020b525135382d3031413142324303000401010c021c2b");

// Shared by every test that calls UseNonce. FixedNonce copies it out for each frame and never
// reports failure.
uint8_t fixedNonce[8];

bool FixedNonce(void*, uint8_t nonce[8])
{
    std::memcpy(nonce, fixedNonce, 8);
    return true;
}

// Reads the eight nonce bytes as a little-endian number, so that nonces can be compared and
// collected in a set.
uint64_t NonceValue(const uint8_t* nonce)
{
    uint64_t value = 0;
    for (int k = 7; k >= 0; --k) {
        value = value << 8 | nonce[k];
    }
    return value;
}

// Every test has a context of its own, drawing from its counter unless a test installs a source.
class SecureFrame : public ::testing::Test
{
protected:
    // gtest constructs the fixture anew for each test, so loaded keys and nonce state never carry
    // over from one test to another.
    FrameContext context;

    // Copies the nonce first, then points this context at FixedNonce. Every later frame of the
    // test carries that same nonce until the next call.
    void UseNonce(const std::vector<uint8_t>& nonce)
    {
        std::memcpy(fixedNonce, nonce.data(), 8);
        context.SetNonceSource(FixedNonce, nullptr);
    }

    // Builds a tool-style frame (clear part = slot byte) to the gateway.
    std::vector<uint8_t> Build(int slot, const std::vector<uint8_t>& data, uint32_t sessionValue,
                               const FrameAddress& address = FrameMacAddress(kGatewayMac))
    {
        // Builds into 1500 bytes and trims to the returned length. On failure the EXPECT records
        // it and an empty frame comes back.
        std::vector<uint8_t> buffer(1500);
        const uint8_t clear = static_cast<uint8_t>(slot);
        const int length = FrameBuildSecure(context, buffer.data(), buffer.size(), address, 0x2300, &clear, 1,
                                            data.data(), data.size(), sessionValue, slot);
        EXPECT_GT(length, 0);
        buffer.resize(length > 0 ? static_cast<size_t>(length) : 0);
        return buffer;
    }
};

TEST_F(SecureFrame, KnownFramesByteForByte)
{
    // Row columns: name, command hex, slot, key hex, nonce hex, session value hex, data hex and
    // the expected frame hex.
    const auto rows = ReadVectors("secure_frames.tsv");
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at(0));
        const auto command = static_cast<uint16_t>(std::stoul(row.at(1), nullptr, 16));
        const int slot = std::stoi(row.at(2));
        const std::vector<uint8_t> key = Hex(row.at(3));
        const auto sessionValue = static_cast<uint32_t>(std::stoul(row.at(5), nullptr, 16));
        const std::vector<uint8_t> data = Hex(row.at(6));
        // Loading the row's key and fixing its nonce makes the built frame depend on the row
        // alone.
        ASSERT_EQ(KeySlotLoad(context, slot, key.data()), 0);
        UseNonce(Hex(row.at(4)));

        uint8_t buffer[1500];
        const uint8_t clear = static_cast<uint8_t>(slot);
        const int length = FrameBuildSecure(context, buffer, sizeof buffer, FrameMacAddress(kGatewayMac),
                                            command, &clear, 1, data.data(), data.size(), sessionValue, slot);
        ASSERT_GT(length, 0);
        EXPECT_EQ(ToHex(buffer, static_cast<size_t>(length)), row.at(7));

        // The receiving side accepts the published bytes and recovers the data.
        std::vector<uint8_t> frame = Hex(row.at(7));
        // The frame is checked at its own session value, so freshness passes. The check reports
        // slot, command, session value and clear part along with the data.
        SecureFrameCheck check;
        EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), sessionValue, &check), SECURE_OK);
        EXPECT_EQ(check.slot, slot);
        EXPECT_EQ(check.command, command);
        EXPECT_EQ(check.sessionValue, sessionValue);
        ASSERT_EQ(check.clearLength, 1);
        EXPECT_EQ(check.clear[0], slot);
        EXPECT_EQ(ToHex(check.data, check.dataLength), row.at(6));
    }
}

TEST_F(SecureFrame, ShortestToolFrame)
{
    // Session value 7 and no data.
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    const std::vector<uint8_t> frame = Build(SLOT_SESSION, {}, 7);
    // 35 bytes are 14 of header, 1 clear, 8 nonce, 4 session and 8 code. The payload length at
    // offsets 12 and 13 counts everything after the header.
    ASSERT_EQ(frame.size(), 35u);
    EXPECT_EQ(ToHex(frame.data() + 12, 2), "0015"); // payload length 21
}

TEST_F(SecureFrame, BuildResults)
{
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    const FrameAddress address = FrameMacAddress(kGatewayMac);
    const uint8_t clear = 1;
    const uint8_t data[4] = {1, 2, 3, 4};
    uint8_t buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);

    // 14 + 1 + 4 + 20 = 39 bytes.
    EXPECT_EQ(FrameBuildSecure(context, buffer, 38, address, 1, &clear, 1, data, 4, 0, SLOT_SESSION),
              FRAME_ERR_SPACE);
    // Capacity 38 is one byte short. The space error comes even with slot 7, so capacity is
    // checked before the slot.
    EXPECT_EQ(FrameBuildSecure(context, buffer, 38, address, 1, &clear, 1, data, 4, 0, 7), FRAME_ERR_SPACE);
    EXPECT_EQ(buffer[0], 0xEE);
    // Only slots 1 to 4 exist. With room enough, slots 0, 5 and -1 give FRAME_ERR_SLOT.
    for (int slot : {0, 5, -1}) {
        EXPECT_EQ(FrameBuildSecure(context, buffer, 39, address, 1, &clear, 1, data, 4, 0, slot),
                  FRAME_ERR_SLOT)
            << slot;
    }
    // A null buffer, clear part or data with a non-zero length is an argument error. The check of
    // buffer[0] below shows none of the failures wrote anything.
    EXPECT_EQ(FrameBuildSecure(context, nullptr, 39, address, 1, &clear, 1, data, 4, 0, 1),
              FRAME_ERR_ARGUMENT);
    EXPECT_EQ(FrameBuildSecure(context, buffer, 39, address, 1, nullptr, 1, data, 4, 0, 1),
              FRAME_ERR_ARGUMENT);
    EXPECT_EQ(FrameBuildSecure(context, buffer, 39, address, 1, &clear, 1, nullptr, 4, 0, 1),
              FRAME_ERR_ARGUMENT);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(FrameBuildSecure(context, buffer, 39, address, 1, &clear, 1, data, 4, 0, 1), 39);
    // With no clear part and no data the frame is 14 + 20 = 34 bytes. Nulls are accepted at length
    // 0.
    EXPECT_EQ(FrameBuildSecure(context, buffer, 34, address, 1, nullptr, 0, nullptr, 0, 0, 1), 34);

    // Lengths whose 16-bit sums wrap never pass the capacity test.
    std::vector<uint8_t> big(70000);
    // 14 + 1 + 65520 + 20 = 65555, which is 19 in 16 bits and would pass a 64-byte capacity.
    EXPECT_EQ(
        FrameBuildSecure(context, buffer, sizeof buffer, address, 1, &clear, 1, big.data(), 65520, 0, 1),
        FRAME_ERR_SPACE);
    // The buffer is large enough here, but the payload length field would need 1 + 8 + 4 + 65515 +
    // 8 = 65536, one above its maximum.
    EXPECT_EQ(
        FrameBuildSecure(context, big.data(), big.size(), address, 1, &clear, 1, big.data(), 65515, 0, 1),
        FRAME_ERR_SPACE);
}

TEST_F(SecureFrame, KeySlotLoadResults)
{
    // 36 bytes, the first 1 and the rest zero.
    const uint8_t material[36] = {1};
    EXPECT_EQ(KeySlotLoad(context, 0, material), FRAME_ERR_SLOT);
    EXPECT_EQ(KeySlotLoad(context, 5, material), FRAME_ERR_SLOT);
    // Without a length, these 36 bytes load into every slot from 1 to 4. With an explicit length,
    // 15 is too short for a 16-byte key, and SLOT_KEYS needs 32.
    EXPECT_EQ(KeySlotLoad(context, 1, nullptr), FRAME_ERR_ARGUMENT);
    EXPECT_EQ(KeySlotLoad(context, 1, material, 15), FRAME_ERR_SPACE);
    EXPECT_EQ(KeySlotLoad(context, SLOT_KEYS, material, 31), FRAME_ERR_SPACE);
    EXPECT_EQ(KeySlotLoad(context, SLOT_KEYS, material, 32), 0);
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(KeySlotLoad(context, slot, material), 0);
    }
}

TEST_F(SecureFrame, KeySetSlotTakesAuthenticationThenEncryptionKey)
{
    // SLOT_KEYS material is the 16-byte authentication key followed by the 16-byte encryption key.
    // Each half of the test zeroes one of them and shows what the frame carries then.
    const std::vector<uint8_t> auth = Hex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    const std::vector<uint8_t> enc = Hex("2bbc4dde6f009122b344d566f78819aa");
    const std::vector<uint8_t> zero(16, 0);
    const std::vector<uint8_t> data = Hex("a1a2a3");
    const uint32_t session = 0x01020304;

    // Authentication key only: plaintext, code = SipHash over the frame from byte 2.
    std::vector<uint8_t> material = auth;
    material.insert(material.end(), zero.begin(), zero.end());
    material.insert(material.end(), 4, 0x99); // the value behind the keys is not used
    ASSERT_EQ(KeySlotLoad(context, SLOT_KEYS, material.data()), 0);
    std::vector<uint8_t> frame = Build(SLOT_KEYS, data, session);
    // Offset 23 = 14 header + 1 clear + 8 nonce. Session value 0x01020304 and data a1a2a3 stand
    // there unencrypted.
    EXPECT_EQ(ToHex(frame.data() + 23, 7), "01020304a1a2a3");
    uint8_t mac[8];
    // The code covers everything from byte 2 up to the code itself, which is the frame size minus
    // the first two and the last eight bytes.
    SipHash24(auth.data(), frame.data() + 2, frame.size() - 10, mac);
    EXPECT_EQ(ToHex(frame.data() + frame.size() - 8, 8), ToHex(mac, 8));

    // Encryption key only: the decrypted tail carries eight zero bytes as its code.
    material = zero;
    material.insert(material.end(), enc.begin(), enc.end());
    ASSERT_EQ(KeySlotLoad(context, SLOT_KEYS, material.data()), 0);
    frame = Build(SLOT_KEYS, data, session);
    RabbitState keyed;
    RabbitState work;
    RabbitKeySetup(keyed, enc.data());
    // The IV is the nonce at offset 15. Decrypting from offset 23 must give the session value, the
    // data and eight zero code bytes.
    RabbitIvSetup(work, keyed, frame.data() + 15);
    RabbitProcess(work, frame.data() + 23, frame.data() + 23, frame.size() - 23);
    EXPECT_EQ(ToHex(frame.data() + 23, frame.size() - 23), "01020304a1a2a30000000000000000");
}

TEST_F(SecureFrame, ZeroKeySendsPlaintextAndIsAccepted)
{
    const std::vector<uint8_t> zero(16, 0);
    ASSERT_EQ(KeySlotLoad(context, SLOT_PASSWORD, zero.data()), 0);
    std::vector<uint8_t> frame = Build(SLOT_PASSWORD, kParameters, 1000);
    // Session value 1000 appears as 000003e8 big-endian, followed by the parameters unchanged.
    EXPECT_EQ(ToHex(frame.data() + 23, 4 + kParameters.size()), "000003e8" + ToHex(kParameters));
    EXPECT_EQ(ToHex(frame.data() + frame.size() - 8, 8), "0000000000000000");
    EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 1000), SECURE_OK);
}

TEST_F(SecureFrame, RoundTripEverySlotModeAndLength)
{
    // 36 bytes: an authentication key, an encryption key and four trailing bytes.
    const std::vector<uint8_t> keySet =
        Hex("101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f00000000");
    ASSERT_EQ(KeySlotLoad(context, SLOT_SESSION, kSessionKey.data()), 0);
    ASSERT_EQ(KeySlotLoad(context, SLOT_PASSWORD, Hex("7f8591af954343b7554ef93594804340").data()), 0);
    ASSERT_EQ(KeySlotLoad(context, SLOT_KEYS, keySet.data()), 0);
    ASSERT_EQ(KeySlotLoad(context, SLOT_FIXED, Hex("ffffffffffffffffffffffffffffffff").data()), 0);
    // `none` keeps the FrameAddress defaults, and `node` sets only the mode and destination node
    // 5, so several header forms are exercised.
    FrameAddress none;
    FrameAddress node;
    node.mode = ADDR_NODE;
    node.node[1] = 5;
    for (const FrameAddress& address : {FrameMacAddress(kGatewayMac), none, node}) {
        for (int slot = 1; slot <= 4; ++slot) {
            // Lengths on both sides of 16 and one long payload near the 1500-byte buffer.
            for (size_t length : {0, 1, 15, 16, 17, 300, 1457}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << address.mode << " slot " << slot << " length " << length);
                std::vector<uint8_t> data(length);
                for (size_t i = 0; i < length; ++i) {
                    data[i] = static_cast<uint8_t>(i * 7 + slot);
                }
                std::vector<uint8_t> frame = Build(slot, data, 0x5F5E1000, address);
                // The data sits right before the 8-byte code. From 16 bytes on, it must differ
                // from the plaintext.
                if (length >= 16) {
                    EXPECT_NE(std::memcmp(frame.data() + frame.size() - 8 - length, data.data(), length), 0)
                        << "data left in plaintext";
                }
                SecureFrameCheck check;
                ASSERT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 0x5F5E1000, &check),
                          SECURE_OK);
                EXPECT_EQ(check.sessionValue, 0x5F5E1000u);
                ASSERT_EQ(check.dataLength, length);
                // memcmp is skipped when there is no data to compare.
                EXPECT_TRUE(length == 0 || std::memcmp(check.data, data.data(), length) == 0);
            }
        }
    }
}

TEST_F(SecureFrame, AnyChangedByteIsRejected)
{
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    const std::vector<uint8_t> original = Build(SLOT_SESSION, kParameters, 5000);
    // Bytes 0 and 1 are outside the code, so changes start at offset 2. Both the lowest and the
    // highest bit are flipped at each byte.
    for (size_t offset = 2; offset < original.size(); ++offset) {
        for (int flip : {0x01, 0x80}) {
            std::vector<uint8_t> frame = original;
            frame[offset] = static_cast<uint8_t>(frame[offset] ^ flip);
            SecureFrameCheck check;
            // Verified with clear length 1, the session slot and the frame's own session value, so
            // only the changed byte can make it fail.
            const SecureCheck result =
                FrameVerifySecure(context, check, frame.data(), frame.size(), 1, SLOT_SESSION, 5000);
            // Address and payload length bytes may also make the frame inconsistent with its size.
            const bool lengthByte = offset == 3 || offset == 12 || offset == 13;
            if (lengthByte) {
                EXPECT_TRUE(result == SECURE_BAD_MAC || result == SECURE_MALFORMED) << "offset " << offset;
            } else {
                EXPECT_EQ(result, SECURE_BAD_MAC) << "offset " << offset;
            }
            // A failed check leaves check.data null, so no data from a refused frame is handed
            // out.
            EXPECT_EQ(check.data, nullptr);
        }
    }
    // Another key of the same shape.
    std::vector<uint8_t> frame = original;
    // Only the last key byte differs from kSessionKey.
    KeySlotLoad(context, SLOT_SESSION, Hex("000102030405060708090a0b0c0d0e0e").data());
    EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 5000), SECURE_BAD_MAC);
}

TEST_F(SecureFrame, FreshnessWindow)
{
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    // Session values from now - 20 to now + 10 are accepted, counted modulo 2^32. 5 - 0xFFFFFFF1
    // wraps to 20 and is accepted, while 0xFFFFFFF0 gives 21 and is stale. 4 - 0xFFFFFFFA wraps to
    // 10, and 5 gives 11.
    const struct
    {
        uint32_t now, session;
        SecureCheck result;
    } cases[] = {
        {1000, 1000, SECURE_OK},        {1000, 980, SECURE_OK},         {1000, 1010, SECURE_OK},
        {1000, 979, SECURE_STALE},      {1000, 1011, SECURE_STALE},     {1000, 0, SECURE_STALE},
        {5, 0xFFFFFFF1u, SECURE_OK},    {5, 0xFFFFFFF0u, SECURE_STALE}, {0xFFFFFFFAu, 4, SECURE_OK},
        {0xFFFFFFFAu, 5, SECURE_STALE},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> frame = Build(SLOT_SESSION, kParameters, c.session);
        SecureFrameCheck check;
        EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), c.now, &check), c.result)
            << "now " << c.now << " session value " << c.session;
        // The session value is reported even when the frame is stale.
        EXPECT_EQ(check.sessionValue, c.session);
    }
}

TEST_F(SecureFrame, MalformedFramesAreRefusedWithoutReadingPastThem)
{
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    const std::vector<uint8_t> original = Build(SLOT_SESSION, kParameters, 5000);

    // Every cut: an exactly sized copy, so that any read past it trips the sanitizer.
    for (size_t cut = 0; cut < original.size(); ++cut) {
        // Cuts run from 0 to one byte short, so even a single missing code byte makes the frame
        // malformed.
        std::vector<uint8_t> frame(original.begin(), original.begin() + static_cast<long>(cut));
        EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 5000), SECURE_MALFORMED)
            << "cut " << cut;
    }

    // Overwrites the big-endian payload length at offsets 12 and 13.
    const auto withPayloadLength = [&](uint16_t length) {
        std::vector<uint8_t> frame = original;
        frame[12] = static_cast<uint8_t>(length >> 8);
        frame[13] = static_cast<uint8_t>(length);
        return frame;
    };
    std::vector<uint8_t> frame = withPayloadLength(0xFFFF);
    EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 5000), SECURE_MALFORMED);
    // 19 is below the 20 bytes that nonce, session value and code take without any clear part or
    // data.
    frame = withPayloadLength(19);
    EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 5000), SECURE_MALFORMED);
    frame = original;
    frame[3] = 0xFF; // address length beyond the datagram
    EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 5000), SECURE_MALFORMED);

    const struct
    {
        uint16_t clearLength;
        int slot;
    } refused[] = {{1, 0}, {1, 5}, {static_cast<uint16_t>(original.size() - 14 - 19), 1}, {0xFFFF, 1}};
    for (const auto& c : refused) {
        frame = original;
        SecureFrameCheck check;
        EXPECT_EQ(FrameVerifySecure(context, check, frame.data(), frame.size(), c.clearLength, c.slot, 5000),
                  SECURE_MALFORMED)
            << "clear " << c.clearLength << " slot " << c.slot;
        EXPECT_EQ(frame, original) << "nothing may be decrypted";
    }
    SecureFrameCheck check;
    // A null frame with a non-zero size is malformed.
    EXPECT_EQ(FrameVerifySecure(context, check, nullptr, 100, 1, 1, 5000), SECURE_MALFORMED);
}

TEST_F(SecureFrame, CheckRunsOnlyWhenReady)
{
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    std::vector<uint8_t> frame = Build(SLOT_SESSION, kParameters, 5000);
    const std::vector<uint8_t> original = frame;
    SecureFrameCheck check;
    // When the check's state is already a failure, FrameVerifySecure returns that state and leaves
    // the frame unchanged.
    check.state = SECURE_BAD_MAC;
    EXPECT_EQ(FrameVerifySecure(context, check, frame.data(), frame.size(), 1, 1, 5000), SECURE_BAD_MAC);
    EXPECT_EQ(frame, original);
    // A default-constructed check is ready, so the same frame now verifies.
    check = SecureFrameCheck();
    EXPECT_EQ(FrameVerifySecure(context, check, frame.data(), frame.size(), 1, 1, 5000), SECURE_OK);
}

// A script that runs the command-line tool once per gateway starts several senders a second.
// Before each frame a sender seeded the C generator from the clock in seconds, and every counter
// started at 0: senders of one second sent the same nonces, and under one key the same keystream.
TEST_F(SecureFrame, SendersStartedTogetherShareNoNonce)
{
    // Reseeding the C generator with one fixed value before every draw must not make NonceCounter
    // repeat. Each value differs from its sender's previous one and from every value of both
    // counters.
    constexpr int kFrames = 1000;
    std::set<uint64_t> seen;
    for (int sender = 0; sender < 2; ++sender) {
        NonceCounter counter;
        uint64_t previous = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            std::srand(1'700'000'000); // what each sender did in that second
            uint8_t nonce[SECURE_NONCE_SIZE];
            ASSERT_TRUE(counter.Next(nonce));
            const uint64_t value = NonceValue(nonce);
            if (frame > 0) {
                ASSERT_NE(value, previous) << "sender " << sender << " frame " << frame;
            }
            ASSERT_TRUE(seen.insert(value).second) << "sender " << sender << " frame " << frame;
            previous = value;
        }
    }
    // Two counters of 1000 draws each give 2000 distinct nonces.
    EXPECT_EQ(seen.size(), 2u * kFrames);

    // Frames from the process's own counter.
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    const std::vector<uint8_t> first = Build(SLOT_SESSION, kParameters, 1);
    const std::vector<uint8_t> second = Build(SLOT_SESSION, kParameters, 1);
    // Two frames built back to back from the context's own counter carry different nonces at
    // offset 15.
    EXPECT_NE(NonceValue(first.data() + 15), NonceValue(second.data() + 15));
}

// The gateway simulator and each front end keep their keys apart: what one loads, the other
// neither uses nor can check with, and each draws its own nonces.
TEST_F(SecureFrame, ContextsShareNoKeysAndNoNonces)
{
    FrameContext other;
    ASSERT_EQ(KeySlotLoad(context, SLOT_SESSION, kSessionKey.data()), 0);
    std::vector<uint8_t> frame = Build(SLOT_SESSION, kParameters, 5000);
    std::vector<uint8_t> copy = frame;
    // `other` has loaded no key, so it cannot verify the frame and reports a bad code, while the
    // context that built it still accepts it.
    EXPECT_EQ(FrameReceiveSecure(other, copy.data(), copy.size(), 5000), SECURE_BAD_MAC);
    EXPECT_EQ(FrameReceiveSecure(context, frame.data(), frame.size(), 5000), SECURE_OK);

    // Installs the fixed nonce on `context` only. `other` keeps drawing from its own counter.
    UseNonce(Hex("0102030405060708"));
    uint8_t nonce[SECURE_NONCE_SIZE];
    ASSERT_TRUE(other.NextNonce(nonce));
    EXPECT_NE(ToHex(nonce, sizeof nonce), "0102030405060708");
}

// State for CountedNonce: the number of draws in the current case, and whether a draw succeeds.
int noncesDrawn = 0;
bool noncesAvailable = true;

// Counts the call and fills the nonce with 0x5A even when it then reports failure.
bool CountedNonce(void*, uint8_t nonce[8])
{
    ++noncesDrawn;
    std::memset(nonce, 0x5A, 8);
    return noncesAvailable;
}

TEST_F(SecureFrame, OneNoncePerFrameAndNoFrameWithoutOne)
{
    KeySlotLoad(context, SLOT_SESSION, kSessionKey.data());
    context.SetNonceSource(CountedNonce, nullptr);
    uint8_t buffer[1500];
    const uint8_t clear = 1;
    const uint8_t data[4] = {1, 2, 3, 4};
    const FrameAddress address = FrameMacAddress(kGatewayMac);
    // Capacity and slot are refused before any nonce is drawn. A failing draw is counted once and
    // gives FRAME_ERR_RANDOM.
    struct Case
    {
        const char* name;
        size_t capacity;
        int slot;
        bool available;
        int result; // > 0: built
        int drawn;
    } cases[] = {
        {"built", sizeof buffer, SLOT_SESSION, true, 1, 1},
        {"too small", 10, SLOT_SESSION, true, FRAME_ERR_SPACE, 0},
        {"no such slot", sizeof buffer, 9, true, FRAME_ERR_SLOT, 0},
        {"the random source failed", sizeof buffer, SLOT_SESSION, false, FRAME_ERR_RANDOM, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noncesDrawn = 0;
        noncesAvailable = c.available;
        const int result = FrameBuildSecure(context, buffer, c.capacity, address, 0x2300, &clear, 1, data,
                                            sizeof data, 1, c.slot);
        // Any positive length is folded to 1, so that a built frame matches the table's 1.
        EXPECT_EQ(result > 0 ? 1 : result, c.result);
        EXPECT_EQ(noncesDrawn, c.drawn);
    }
    // Restores a working source, so that no failing draw is left behind in the shared global.
    noncesAvailable = true;
}

} // namespace
} // namespace quarnel
