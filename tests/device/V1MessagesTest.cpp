/*
 * Checks the first-generation message helpers. BuildV1Frame wraps a command, a target MAC and data
 * in a header. The Build functions make the password, key and parameter payloads with fixed-width,
 * zero-padded text fields. ReadV1Frame and DecodeV1KeyReply read received frames, including ones
 * cut short.
 */
#include "device/V1Messages.h"

#include "support/Bytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quarnel {
namespace {

using test::Bytes;
using test::Join;

// The expected text field: the text followed by zeros up to the field width.
std::vector<uint8_t> TextField(const std::string& text, size_t width)
{
    std::vector<uint8_t> field(text.begin(), text.end());
    field.resize(width, 0);
    return field;
}

TEST(V1Messages, StatusRequestFrame)
{
    // The header is F3 F4, a two-byte data length, the two-byte command and the target MAC. With
    // no data the length is zero and the frame is 12 bytes.
    EXPECT_EQ(BuildV1Frame(V1_STATUS_REQUEST, BROADCAST_MAC, nullptr, 0),
              Bytes({0xF3, 0xF4, 0x00, 0x00, 0x05, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(V1Messages, FrameCarriesLengthCommandMacAndData)
{
    const MacAddress mac{0x00, 0x0C, 0x4D, 0x0A, 0x1B, 0x2C};
    const auto frame = BuildV1Frame(V1_PASSWORD, mac, BuildV1PasswordLogin("abc"));
    // The length 0x0021 counts only the 33 data bytes, which are the letter and the 32-byte field.
    EXPECT_EQ(frame, Join({Bytes({0xF3, 0xF4, 0x00, 0x21, 0x05, 0x16, 0x00, 0x0C, 0x4D, 0x0A, 0x1B, 0x2C}),
                             Bytes({'L'}), TextField("abc", 32)}));

    const std::vector<uint8_t> largest(V1_MAX_DATA_LENGTH, 0x5A);
    const auto full = BuildV1Frame(V1_SET_PARAMETERS, mac, largest);
    // The largest data, 1488 bytes, gives a 1500-byte frame with length 0x05D0.
    ASSERT_EQ(full.size(), 1500u);
    EXPECT_EQ(full[2], 0x05);
    EXPECT_EQ(full[3], 0xD0);
    EXPECT_EQ(full.back(), 0x5A);

    const std::vector<uint8_t> tooLong(V1_MAX_DATA_LENGTH + 1, 0);
    // Data one byte too long, or a null pointer with a nonzero length, gives an empty frame.
    EXPECT_TRUE(BuildV1Frame(V1_SET_PARAMETERS, mac, tooLong).empty());
    EXPECT_TRUE(BuildV1Frame(V1_SET_PARAMETERS, mac, nullptr, 3).empty());
}

TEST(V1Messages, PasswordAndKeyPayloads)
{
    const std::string p31(31, 'p');
    const std::string p40(40, 'q');
    struct Case
    {
        const char* name;
        std::vector<uint8_t> built;
        std::vector<uint8_t> expected;
    };
    // Login and password change cut texts to 31 bytes, so each 32-byte field keeps a closing zero.
    // The key fetch fills all 32 bytes, and the key field takes 16.
    const Case cases[] = {
        {"query", BuildV1PasswordQuery(), Bytes({'F'})},
        {"login 3", BuildV1PasswordLogin("abc"), Join({Bytes({'L'}), TextField("abc", 32)})},
        {"login 31 keeps its zero", BuildV1PasswordLogin(p31), Join({Bytes({'L'}), TextField(p31, 32)})},
        {"login cut to 31", BuildV1PasswordLogin(p40),
         Join({Bytes({'L'}), TextField(p40.substr(0, 31), 32)})},
        {"change", BuildV1PasswordChange("old", "new"),
         Join({Bytes({'N'}), TextField("old", 32), TextField("new", 32)})},
        {"change removes", BuildV1PasswordChange("old", ""),
         Join({Bytes({'N'}), TextField("old", 32), TextField("", 32)})},
        {"change cut", BuildV1PasswordChange(p40, p40),
         Join({Bytes({'N'}), TextField(p40.substr(0, 31), 32), TextField(p40.substr(0, 31), 32)})},
        {"key fetch", BuildV1KeyFetch("pw"), Join({Bytes({'F'}), TextField("pw", 32)})},
        {"key fetch full field", BuildV1KeyFetch(p40),
         Join({Bytes({'F'}), TextField(p40.substr(0, 32), 32)})},
        {"key set", BuildV1KeySet("pw", "0123456789ABCDEF"),
         Join({Bytes({'N'}), TextField("pw", 32), TextField("0123456789ABCDEF", 16)})},
        {"key set cut", BuildV1KeySet(p40, "0123456789ABCDEFGH"),
         Join({Bytes({'N'}), TextField(p40.substr(0, 32), 32), TextField("0123456789ABCDEF", 16)})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.built, c.expected) << c.name;
    }
    // The fixed sizes are a letter plus 32 bytes, a letter plus two 32-byte fields, and a letter
    // plus 32 and 16 bytes.
    EXPECT_EQ(BuildV1PasswordLogin("abc").size(), 33u);
    EXPECT_EQ(BuildV1PasswordChange("", "").size(), 65u);
    EXPECT_EQ(BuildV1KeySet("", "").size(), 49u);
}

TEST(V1Messages, SetParametersPutsAddressesLastOctetFirstAndPortLittleEndian)
{
    const auto data = BuildV1SetParameters("Lager", 0xC0A8010A, 0xFFFFFF00, 0xC0A80101, 7211);
    // Addresses go least significant octet first and the port 7211 goes as 2B 1C. The data ends
    // with the two bytes 58 02, for 48 bytes in all.
    EXPECT_EQ(data, Join({TextField("Lager", 32), Bytes({0x0A, 0x01, 0xA8, 0xC0}),
                            Bytes({0x00, 0xFF, 0xFF, 0xFF}), Bytes({0x01, 0x01, 0xA8, 0xC0}),
                            Bytes({0x2B, 0x1C}), Bytes({0x58, 0x02})}));

    // A long description is cut to 31 bytes and a zero, which keeps the size at 48.
    const auto cut = BuildV1SetParameters(std::string(40, 'd'), 0, 0, 0, 0);
    ASSERT_EQ(cut.size(), 48u);
    EXPECT_EQ(std::vector<uint8_t>(cut.begin(), cut.begin() + 32), TextField(std::string(31, 'd'), 32));
}

TEST(V1Messages, ReadsAnswersAndKeyReplies)
{
    const MacAddress mac{0x00, 0x0C, 0x4D, 0x0A, 0x1B, 0x2C};
    const auto answer = BuildV1Frame(V1_ANSWER, mac, Bytes({'K'}));
    const V1FrameView view = ReadV1Frame(answer.data(), answer.size());
    EXPECT_EQ(view.command, V1_ANSWER);
    EXPECT_EQ(view.mac, mac);
    EXPECT_EQ(view.letter, 'K');
    // With only five bytes, the high command byte 0x05 arrived and the low one reads as zero; MAC
    // and letter also read as zero.
    const V1FrameView cut = ReadV1Frame(answer.data(), 5);
    EXPECT_EQ(cut.command, 0x0500);
    EXPECT_EQ(cut.mac, MacAddress{});
    EXPECT_EQ(cut.letter, 0);

    struct Case
    {
        std::vector<uint8_t> data;
        size_t keep; // bytes of the frame that arrived
        std::optional<std::string> key;
    };
    // keep counts the frame bytes that arrived: 29 is the 12-byte header, the S and the 16-byte
    // key. The key ends at its first zero, at 16 bytes, or where the frame was cut, so 20 bytes
    // leave 7 key characters. With no letter, or a letter other than S, there is no key.
    const Case cases[] = {
        {Join({Bytes({'S'}), TextField("0123456789ABCDEF", 16)}), 29, "0123456789ABCDEF"},
        {Join({Bytes({'S'}), TextField("abc", 16)}), 29, "abc"},
        {Join({Bytes({'S'}), TextField("0123456789ABCDEF", 16), Bytes({'X'})}), 30, "0123456789ABCDEF"},
        {Join({Bytes({'S'}), TextField("0123456789ABCDEF", 16)}), 20, "0123456"},
        {Join({Bytes({'S'}), TextField("abc", 16)}), 12, std::nullopt},
        {Join({Bytes({'G'}), TextField("abc", 16)}), 29, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto frame = BuildV1Frame(V1_KEY_REPLY, mac, c.data);
        const std::vector<uint8_t> arrived(frame.begin(),
                                           frame.begin() + static_cast<std::ptrdiff_t>(c.keep));
        EXPECT_EQ(DecodeV1KeyReply(arrived.data(), arrived.size()), c.key) << c.keep;
    }
}

} // namespace
} // namespace quarnel
