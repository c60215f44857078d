// Differential tests: the frame layer's own crypto against independent libraries, on random keys
// and inputs of every length from 0 to beyond the cipher's 1536-byte chunk.
#include "protocol/FrameCodec.h"
#include "protocol/Rabbit.h"
#include "protocol/SecureFrame.h"
#include "protocol/Sha1.h"
#include "protocol/SipHash.h"

#include <cryptopp/rabbit.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <openssl/evp.h>
#include <random>
#include <sodium.h>
#include <vector>

namespace quarnel {
namespace {

// Covers every length up to just past the cipher's 1536-byte chunk, so that inputs ending inside,
// at and beyond a chunk boundary are all compared.
constexpr size_t kMaxLength = 1600;

// One seed per run, printed so that a failure can be replayed with QUARNEL_TEST_SEED.
uint64_t Seed()
{
    // The static initializer runs once per process, so every test of the run derives from the same
    // value. strtoull with base 0 accepts decimal, 0x-prefixed hex or 0-prefixed octal. Without
    // the variable, two random_device draws fill the upper and lower 32 bits.
    static const uint64_t seed = [] {
        if (const char* fixed = std::getenv("QUARNEL_TEST_SEED")) {
            return static_cast<uint64_t>(std::strtoull(fixed, nullptr, 0));
        }
        return static_cast<uint64_t>(std::random_device{}()) << 32 | std::random_device{}();
    }();
    return seed;
}

// Fixture whose generator is reseeded before every test, giving each test a reproducible random
// stream of its own.
class Oracle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mixing in the hash of the test name gives each test a different stream, while the single
        // printed run seed still reproduces all of them. RecordProperty also stores that seed in
        // the test report.
        const uint64_t seed = Seed() ^ std::hash<std::string>{}(
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::cout << "QUARNEL_TEST_SEED=" << Seed() << '\n';
        RecordProperty("seed", std::to_string(Seed()));
        random_.seed(seed);
    }

    // Each byte is the low eight bits of one 64-bit draw, so the bytes depend only on the seed and
    // on how many draws came before.
    std::vector<uint8_t> Bytes(size_t length)
    {
        std::vector<uint8_t> bytes(length);
        for (auto& b : bytes) {
            b = static_cast<uint8_t>(random_());
        }
        return bytes;
    }

    std::mt19937_64 random_;
};

// A null iv selects Crypto++'s Rabbit without IV setup, which corresponds to the frame layer's
// keyed state used directly. Otherwise the IV variant is keyed with the given IV.
std::vector<uint8_t> CryptoppRabbit(const std::vector<uint8_t>& key, const std::vector<uint8_t>* iv,
                                    const std::vector<uint8_t>& in)
{
    // Separate input and output buffers: Crypto++ 8.7's Rabbit misbehaves in place.
    std::vector<uint8_t> out(in.size());
    if (iv != nullptr) {
        CryptoPP::RabbitWithIV::Encryption cipher;
        cipher.SetKeyWithIV(key.data(), key.size(), iv->data(), iv->size());
        cipher.ProcessData(out.data(), in.data(), in.size());
    } else {
        CryptoPP::Rabbit::Encryption cipher;
        cipher.SetKey(key.data(), key.size());
        cipher.ProcessData(out.data(), in.data(), in.size());
    }
    return out;
}

TEST_F(Oracle, RabbitMatchesCryptopp)
{
    for (size_t length = 0; length <= kMaxLength; ++length) {
        const std::vector<uint8_t> key = Bytes(16);
        const std::vector<uint8_t> iv = Bytes(8);
        const std::vector<uint8_t> data = Bytes(length);

        // A fresh key, IV and data for each length. The own cipher runs in place on a copy, while
        // Crypto++ gets separate buffers.
        RabbitState keyed;
        RabbitKeySetup(keyed, key.data());
        RabbitState work;
        RabbitIvSetup(work, keyed, iv.data());
        std::vector<uint8_t> inPlace = data;
        RabbitProcess(work, inPlace.data(), inPlace.data(), inPlace.size());
        ASSERT_EQ(inPlace, CryptoppRabbit(key, &iv, data)) << "length " << length;

        // Copying the keyed state shows that RabbitIvSetup left it usable as a keystream of its
        // own. This pass also runs the own cipher with separate input and output buffers.
        RabbitState plain = keyed;
        std::vector<uint8_t> separate(length);
        RabbitProcess(plain, data.data(), separate.data(), length);
        ASSERT_EQ(separate, CryptoppRabbit(key, nullptr, data)) << "length " << length << " without IV";
    }
}

TEST_F(Oracle, SipHashMatchesLibsodium)
{
    // sodium_init returns 0 on first success, 1 when already initialized, and a negative value on
    // failure.
    ASSERT_GE(sodium_init(), 0);
    for (size_t length = 0; length <= kMaxLength; ++length) {
        const std::vector<uint8_t> key = Bytes(16);
        const std::vector<uint8_t> data = Bytes(length);
        uint8_t expected[crypto_shorthash_siphash24_BYTES];
        crypto_shorthash_siphash24(expected, data.data(), data.size(), key.data());
        uint8_t own[8];
        SipHash24(key.data(), data.data(), data.size(), own);
        ASSERT_EQ(std::memcmp(own, expected, 8), 0) << "length " << length;
    }
}

TEST_F(Oracle, Sha1MatchesOpenssl)
{
    for (size_t length = 0; length <= kMaxLength; ++length) {
        const std::vector<uint8_t> data = Bytes(length);
        uint8_t expected[EVP_MAX_MD_SIZE];
        unsigned int expectedLength = 0;
        // EVP_Digest returns 1 on success and reports the digest length, which for SHA-1 must be
        // 20.
        ASSERT_EQ(EVP_Digest(data.data(), data.size(), expected, &expectedLength, EVP_sha1(), nullptr), 1);
        ASSERT_EQ(expectedLength, 20u);

        uint8_t own[20];
        Sha1(data.data(), data.size(), own);
        ASSERT_EQ(std::memcmp(own, expected, 20), 0) << "length " << length;

        // The same message in random pieces.
        Sha1Context context;
        Sha1Init(context);
        for (size_t done = 0; done < length;) {
            // Pieces range from 0 to 129 bytes, so both zero-length updates and pieces longer than
            // a 64-byte block occur. The min keeps the last piece inside the message.
            const size_t piece = std::min<size_t>(length - done, random_() % 130);
            Sha1Update(context, data.data() + done, piece);
            done += piece;
        }
        Sha1Final(context, own);
        ASSERT_EQ(std::memcmp(own, expected, 20), 0) << "length " << length << " in pieces";
    }
}

uint8_t oracleNonce[8];
// Hands out whatever the test last copied into oracleNonce and never reports failure, so each
// frame's nonce is known in advance.
bool OracleNonce(void*, uint8_t nonce[8])
{
    std::memcpy(nonce, oracleNonce, 8);
    return true;
}

// A whole secure frame composed from the oracles: SipHash from libsodium, Rabbit from Crypto++.
TEST_F(Oracle, SecureFrameMatchesOracleComposition)
{
    ASSERT_GE(sodium_init(), 0);
    FrameContext context;
    context.SetNonceSource(OracleNonce, nullptr);
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
    const FrameAddress address = FrameMacAddress(mac);
    // 1500 - 14 - 21 = 1465 is the longest data that still fits a 1500-byte frame behind a 14-byte
    // MAC header with 21 bytes of secure overhead.
    for (size_t length = 0; length <= 1500 - 14 - 21; ++length) {
        const std::vector<uint8_t> key = Bytes(16);
        const std::vector<uint8_t> nonce = Bytes(8);
        const std::vector<uint8_t> data = Bytes(length);
        const auto session = static_cast<uint32_t>(random_());
        std::memcpy(oracleNonce, nonce.data(), 8);
        // Each round loads a new random password key, so key, nonce and data all vary with the
        // length.
        ASSERT_EQ(KeySlotLoad(context, SLOT_PASSWORD, key.data()), 0);

        uint8_t frame[1500];
        const uint8_t clear = SLOT_PASSWORD;
        const int total = FrameBuildSecure(context, frame, sizeof frame, address, 0x2300, &clear, 1,
                                           data.data(), length, session, SLOT_PASSWORD);
        // 35 = 14 header bytes + 1 clear byte + 8 nonce bytes + 4 session bytes + 8 code bytes.
        ASSERT_EQ(total, static_cast<int>(35 + length));

        // The header's leading pair, MAC mode with address length 6, the gateway MAC and command
        // 0x2300. The big-endian payload length 21 + length follows, where 21 counts clear byte,
        // nonce, session value and code.
        std::vector<uint8_t> expected = {0xF3, 0xF5, 0x02, 0x06, 0x00, 0x11,
                                         0x22, 0x33, 0x44, 0xAA, 0x23, 0x00};
        expected.push_back(static_cast<uint8_t>((21 + length) >> 8));
        expected.push_back(static_cast<uint8_t>(21 + length));
        expected.push_back(clear);
        expected.insert(expected.end(), nonce.begin(), nonce.end());
        // The plaintext to seal: the session value big-endian, followed by the data.
        std::vector<uint8_t> sealed = {static_cast<uint8_t>(session >> 24),
                                       static_cast<uint8_t>(session >> 16),
                                       static_cast<uint8_t>(session >> 8), static_cast<uint8_t>(session)};
        sealed.insert(sealed.end(), data.begin(), data.end());
        // The code covers the frame from byte 2 on: the header without its first two bytes, the
        // clear byte, the nonce and the plaintext, but not the code itself.
        std::vector<uint8_t> authenticated(expected.begin() + 2, expected.end());
        authenticated.insert(authenticated.end(), sealed.begin(), sealed.end());
        uint8_t code[8];
        crypto_shorthash_siphash24(code, authenticated.data(), authenticated.size(), key.data());
        sealed.insert(sealed.end(), code, code + 8);
        // Session value, data and code are encrypted together under the slot key, with the frame's
        // nonce as the Rabbit IV.
        const std::vector<uint8_t> encrypted = CryptoppRabbit(key, &nonce, sealed);
        expected.insert(expected.end(), encrypted.begin(), encrypted.end());

        ASSERT_EQ(std::vector<uint8_t>(frame, frame + total), expected) << "length " << length;
    }
}

} // namespace
} // namespace quarnel
