/*
 * Checks the Rabbit, SipHash-2-4, SHA-1 and password-hash routines against fixed vectors read from
 * tab-separated files by ReadVectors, with Hex and ToHex converting between the files' hex text
 * and bytes. Rabbit keystreams are obtained by encrypting zero bytes, and "-" in an IV column
 * means the keyed state is used without IV setup. SHA-1 is also driven through Sha1Init,
 * Sha1Update and Sha1Final in uneven pieces. The password-hash tests fix which bytes around the
 * text the hash ignores and which inputs give twenty zero bytes.
 */
#include "protocol/PasswordHash.h"
#include "protocol/Rabbit.h"
#include "protocol/Sha1.h"
#include "protocol/SipHash.h"
#include "VectorFile.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quarnel {
namespace {

using test::Hex;
using test::ReadVectors;
using test::ToHex;

// Encrypting zero bytes in place yields the raw keystream. An ivHex of "-" uses the keyed state
// itself. Otherwise the keyed state is copied first, because RabbitIvSetup reads one state and
// writes the state being set up.
std::vector<uint8_t> RabbitKeystream(const std::string& keyHex, const std::string& ivHex, size_t length)
{
    const std::vector<uint8_t> key = Hex(keyHex);
    RabbitState state;
    RabbitKeySetup(state, key.data());
    if (ivHex != "-") {
        const std::vector<uint8_t> iv = Hex(ivHex);
        const RabbitState keyed = state;
        RabbitIvSetup(state, keyed, iv.data());
    }
    std::vector<uint8_t> stream(length, 0);
    RabbitProcess(state, stream.data(), stream.data(), stream.size());
    return stream;
}

TEST(Rabbit, KnownKeystreams)
{
    // Each row holds the key hex, the IV hex or "-", and the expected first 48 keystream bytes as
    // hex.
    const auto rows = ReadVectors("rabbit.tsv");
    ASSERT_EQ(rows.size(), 16u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(ToHex(RabbitKeystream(row[0], row[1], 48)), row[2]) << "key " << row[0] << " iv " << row[1];
    }
}

TEST(Rabbit, PartialBlocksUseLeadingKeystreamBytes)
{
    // The check value of the all-zero key, cut at every length inside the first three blocks.
    const std::string full = ReadVectors("rabbit.tsv").at(0).at(2);
    // Lengths 0 to 48 check that a partial block takes the leading bytes of its block's keystream:
    // length 5 must equal the first 10 hex characters of the stored value, and length 0 the empty
    // string.
    for (size_t length = 0; length <= 48; ++length) {
        EXPECT_EQ(ToHex(RabbitKeystream(std::string(32, '0'), "-", length)), full.substr(0, 2 * length));
    }
}

TEST(Rabbit, IvSetupLeavesKeyedStateForTheNextFrame)
{
    const std::vector<uint8_t> key = Hex("2bbc4dde6f009122b344d566f78819aa");
    RabbitState keyed;
    RabbitKeySetup(keyed, key.data());
    // Two frames in a row from one keyed state each start their own keystream.
    for (const char* ivHex : {"0102030405060708", "c4fb3269a0d70e45", "0102030405060708"}) {
        const std::vector<uint8_t> iv = Hex(ivHex);
        RabbitState work;
        RabbitIvSetup(work, keyed, iv.data());
        uint8_t block[48] = {};
        RabbitProcess(work, block, block, sizeof block);
        EXPECT_EQ(ToHex(block, sizeof block), ToHex(RabbitKeystream(ToHex(key), ivHex, 48))) << ivHex;
    }
}

TEST(SipHash, ReferenceVectors)
{
    const auto rows = ReadVectors("siphash24.tsv");
    ASSERT_EQ(rows.size(), 64u);
    // The key is bytes 0 to 15 and the message bytes 0 to 63. Each row gives n and the code over
    // the first n message bytes.
    uint8_t key[16];
    uint8_t message[64];
    for (int i = 0; i < 16; ++i) {
        key[i] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 64; ++i) {
        message[i] = static_cast<uint8_t>(i);
    }
    for (const auto& row : rows) {
        const size_t n = std::stoul(row.at(0));
        uint8_t out[8];
        SipHash24(key, message, n, out);
        EXPECT_EQ(ToHex(out, 8), row.at(1)) << "n = " << n;
    }
    // The authors' example value is the 64-bit result; on the wire it goes least significant first.
    EXPECT_EQ(SipHash24(key, message, 15), 0xa129ca6149be45e5ULL);
    EXPECT_EQ(rows.at(15).at(1), "e545be4961ca29a1");
}

TEST(Sha1, KnownDigests)
{
    std::vector<std::string> comments;
    // Here ReadVectors also hands back the file's comment lines, and one of them carries the
    // digest of one million 'a'.
    const auto rows = ReadVectors("sha1.tsv", &comments);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        uint8_t digest[20];
        Sha1(reinterpret_cast<const uint8_t*>(row.at(0).data()), row.at(0).size(), digest);
        EXPECT_EQ(ToHex(digest, 20), row.at(1)) << '"' << row.at(0) << '"';
    }

    // One million 'a', fed in uneven pieces so that the block buffer is crossed at every offset.
    std::string million;
    for (const auto& line : comments) {
        // rfind at position 0 is a prefix test. The digest is the text after the first tab.
        if (line.rfind("# one million 'a'\t", 0) == 0) {
            million = line.substr(line.find('\t') + 1);
        }
    }
    // Forty hex characters make a 20-byte digest; an empty string here means the comment line was
    // not found.
    ASSERT_EQ(million.size(), 40u);
    const std::vector<uint8_t> as(1000, 'a');
    Sha1Context context;
    Sha1Init(context);
    size_t done = 0;
    // The piece size cycles 1, 2, ..., 131 and back to 1 (131 % 131 + 1 = 1), so update boundaries
    // keep shifting within the 64-byte block. The min keeps the total at exactly one million
    // bytes.
    for (size_t piece = 1; done < 1000000; piece = piece % 131 + 1) {
        const size_t take = std::min({piece, as.size(), 1000000 - done});
        Sha1Update(context, as.data(), take);
        done += take;
    }
    uint8_t digest[20];
    Sha1Final(context, digest);
    EXPECT_EQ(ToHex(digest, 20), million);
}

// The vector file holds the passwords as UTF-8; the hash is taken over Windows-1252 bytes, which
// for these texts are the Latin-1 code points.
std::string Utf8ToLatin1(const std::string& text)
{
    std::string out;
    // Lead bytes C2 and C3 start the two-byte sequences for U+0080 to U+00FF. The lead's low two
    // bits and the next byte's low six bits form the code point: C3 A9 gives 0xC0 | 0x29 = 0xE9.
    // Every other byte, including a lead byte at the very end, is copied unchanged.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC2 && c <= 0xC3 && i + 1 < text.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

TEST(PasswordHash, KnownHashes)
{
    const auto rows = ReadVectors("password_hash.tsv");
    ASSERT_EQ(rows.size(), 7u);
    for (const auto& row : rows) {
        const std::string quoted = row.at(0);
        ASSERT_GE(quoted.size(), 2u);
        // The first column is quoted. Stripping only the outer quotes lets spaces inside them
        // reach the hash.
        const std::string text = Utf8ToLatin1(quoted.substr(1, quoted.size() - 2));
        uint8_t hash[PASSWORD_HASH_SIZE];
        PasswordHash(text, hash);
        // Columns two to four are the full 20-byte hash, its first 16 bytes, and the 4 bytes at
        // PASSWORD_HASH_CHECK_OFFSET.
        EXPECT_EQ(ToHex(hash, 20), row.at(1)) << quoted;
        EXPECT_EQ(ToHex(hash, 16), row.at(2));
        EXPECT_EQ(ToHex(hash + PASSWORD_HASH_CHECK_OFFSET, 4), row.at(3));
    }
}

TEST(PasswordHash, TrailingWhiteSpaceIsIgnoredLeadingIsNot)
{
    uint8_t plain[20];
    PasswordHash(std::string_view("1234"), plain);
    // Space, tab, CR, LF, VT and FF at the end are dropped before hashing, so each of these texts
    // must hash like "1234".
    for (const char* text : {"1234 ", "1234\t", "1234\r\n", "1234 \v\f "}) {
        uint8_t hash[20];
        PasswordHash(std::string_view(text), hash);
        EXPECT_EQ(ToHex(hash, 20), ToHex(plain, 20)) << '"' << text << '"';
    }
    uint8_t hash[20];
    PasswordHash(std::string_view("\t1234"), hash);
    EXPECT_NE(ToHex(hash, 20), ToHex(plain, 20));
    // A non-breaking space (A0) is a character of the password, not white space.
    PasswordHash(std::string_view("1234\xA0"), hash);
    EXPECT_NE(ToHex(hash, 20), ToHex(plain, 20));
    // Only the given bytes count: an embedded zero byte is part of the text.
    PasswordHash(std::string_view("12\0"
                                  "34",
                                  5),
                 hash);
    EXPECT_NE(ToHex(hash, 20), ToHex(plain, 20));
}

TEST(PasswordHash, NoTextGivesTheZeroHash)
{
    uint8_t hash[20];
    std::fill(hash, hash + 20, 0xAA);
    // A null text with a non-zero length yields twenty zero bytes. The 0xAA fill shows that the
    // output was written and not merely left alone.
    PasswordHash(nullptr, 5, hash);
    EXPECT_EQ(ToHex(hash, 20), std::string(40, '0'));
    std::fill(hash, hash + 20, 0xAA);
    // A text made only of white space strips to nothing and gives the same zero hash.
    PasswordHash(std::string_view(" \t\r\n"), hash);
    EXPECT_EQ(ToHex(hash, 20), std::string(40, '0'));
}

} // namespace
} // namespace quarnel
