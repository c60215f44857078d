/*
 * Checks the element list of second-generation parameters. Each element is a type byte, a length
 * byte and that many value bytes. DecodeElements reads such elements into a GatewayRecordV2 and
 * returns how many bytes it consumed. EncodeParameterSet writes a record back as such a list, or
 * refuses it when a text does not fit. ParseRegAddressText sorts a typed registration address into
 * IPv4, IPv6 or host name, and round trips tie the encoder to the decoder.
 */
#include "device/ParameterElements.h"

#include "support/Bytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {
namespace {

using test::Bytes;

// Builds one element from a text; the length byte matches only for texts shorter than 256 bytes.
std::vector<uint8_t> Element(uint8_t type, const std::string& text)
{
    std::vector<uint8_t> out{type, static_cast<uint8_t>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

size_t Decode(GatewayRecordV2& record, const std::vector<uint8_t>& list)
{
    return DecodeElements(record, list.data(), list.size());
}

// The element types in a parameter set, in order.
std::vector<int> TypesOf(const std::vector<uint8_t>& list)
{
    std::vector<int> types;
    // Each element spans two header bytes plus its length, and a lone trailing type byte is not
    // counted.
    for (size_t i = 0; i + 1 < list.size(); i += 2u + list[i + 1]) {
        types.push_back(list[i]);
    }
    return types;
}

TEST(ParameterElements, SingleElements)
{
    GatewayRecordV2 r;
    // Port element 0x0C carries two bytes, most significant first: 0x1C2B is 7211, and all four
    // bytes are consumed.
    EXPECT_EQ(Decode(r, Bytes({0x0C, 0x02, 0x1C, 0x2B})), 4u);
    EXPECT_EQ(r.m_port, 7211);

    Decode(r, Bytes({0x0B, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.m_currentDns1, 0x01020304u);
    EXPECT_EQ(r.m_currentDns2, 0x05060708u);
    // A four-byte current DNS element sets the first server and clears the second.
    Decode(r, Bytes({0x0B, 0x04, 9, 9, 9, 9}));
    EXPECT_EQ(r.m_currentDns1, 0x09090909u);
    EXPECT_EQ(r.m_currentDns2, 0u);

    // A value of 1 turns encryption on, and 0 turns it off.
    Decode(r, Bytes({0x11, 0x04, 0, 0, 0, 1}));
    EXPECT_TRUE(r.m_encryption);
    Decode(r, Bytes({0x11, 0x04, 0, 0, 0, 0}));
    EXPECT_FALSE(r.m_encryption);

    // Variant 4 sticks: the elements holding 00 05 and 01 01 leave it unchanged.
    Decode(r, Bytes({0x15, 0x02, 0x00, 0x04}));
    EXPECT_EQ(r.m_variant, 4);
    Decode(r, Bytes({0x15, 0x02, 0x00, 0x05}));
    EXPECT_EQ(r.m_variant, 4);
    Decode(r, Bytes({0x15, 0x02, 0x01, 0x01}));
    EXPECT_EQ(r.m_variant, 4);

    r.m_moduleCode = "OLD";
    // A one-byte module element sets only the kind and keeps the earlier code.
    Decode(r, Bytes({0x12, 0x01, 0x01}));
    EXPECT_EQ(r.m_moduleKind, 1);
    EXPECT_EQ(r.m_moduleCode, "OLD");

    // The ID comes from the last two of the four value bytes.
    Decode(r, Bytes({0x16, 0x04, 0x8A, 0x31, 0x00, 0xAB}));
    EXPECT_EQ(r.m_idNumber, 0x00AB);
}

TEST(ParameterElements, MacElementTakesUpToSixBytes)
{
    GatewayRecordV2 r;
    // Up to six value bytes overwrite the start of the MAC and keep the rest, as the two-byte
    // element shows. A seven-byte element leaves the whole address zero.
    Decode(r, Bytes({0x06, 0x06, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.m_mac, (MacAddress{1, 2, 3, 4, 5, 6}));
    Decode(r, Bytes({0x06, 0x02, 9, 8}));
    EXPECT_EQ(r.m_mac, (MacAddress{9, 8, 3, 4, 5, 6}));
    Decode(r, Bytes({0x06, 0x07, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(r.m_mac, MacAddress{});
}

TEST(ParameterElements, RegistrationAddressKinds)
{
    GatewayRecordV2 r;
    // The first value byte of element 4 gives the kind: 1 for host name, 2 for IPv4, 3 for IPv6.
    // The name or address follows it.
    Decode(r, Element(4, "\x01server.local"));
    EXPECT_EQ(r.m_regKind, REG_HOSTNAME);
    EXPECT_EQ(r.m_regText, "server.local");

    Decode(r, Bytes({0x04, 0x05, 0x02, 10, 0, 0, 1}));
    EXPECT_EQ(r.m_regKind, REG_IPV4);
    // Taking an IPv4 address clears the text, and taking IPv6 clears the IPv4 bytes.
    EXPECT_EQ(r.m_regText, "");
    EXPECT_EQ(r.m_regIpv4, (std::array<uint8_t, 4>{10, 0, 0, 1}));
    EXPECT_EQ(r.GetRegAddressText(), "10.0.0.1");

    // Length 0x11 is the kind byte plus 16 address bytes. The rest is zero padding, with 1 in the
    // last byte.
    auto v6 = Bytes({0x04, 0x11, 0x03, 0x20, 0x01, 0x0D, 0xB8});
    v6.resize(2 + 0x11, 0);
    v6.back() = 1;
    Decode(r, v6);
    EXPECT_EQ(r.m_regKind, REG_IPV6);
    EXPECT_EQ(r.m_regIpv4, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(r.GetRegAddressText(), "2001:0db8:0000:0000:0000:0000:0000:0001");

    // An address value shorter than its kind needs is not taken.
    Decode(r, Bytes({0x04, 0x03, 0x02, 10, 0}));
    EXPECT_EQ(r.m_regKind, REG_IPV6);
}

// Well-formed elements keep decoding; an element cut by the end of the data stops the list, and a fixed
// layout that declares too few bytes is skipped, in both cases without touching the record's field.
TEST(ParameterElements, MalformedListsDecodeWhatIsWhole)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> list;
        size_t consumed;
        uint16_t port;
    };
    // A cut element consumes all remaining bytes but writes nothing, so consumed equals the list
    // size. A port element of the wrong length is skipped when shorter, or read from its first two
    // bytes when longer. Unknown types are stepped over, even with zero length.
    const Case cases[] = {
        {"empty", {}, 0, 1},
        {"lone type byte", Bytes({0x0C}), 1, 1},
        {"value cut", Bytes({0x0C, 0x02, 0x1C}), 3, 1},
        {"declared past the end", Bytes({0x01, 0xFF, 'a', 'b'}), 4, 1},
        {"short port skipped", Bytes({0x0C, 0x01, 0x1C, 0x0C, 0x02, 0x00, 0x50}), 7, 80},
        {"long port reads its first two", Bytes({0x0C, 0x03, 0x00, 0x51, 0xEE}), 5, 81},
        {"unknown types skipped",
         Bytes({0x14, 0x01, 0xAA, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x0C, 0x02, 0x00, 0x52}), 12, 82},
        {"good then cut", Bytes({0x0C, 0x02, 0x00, 0x53, 0x0E, 0x04, 0x00}), 7, 83},
    };
    for (const auto& c : cases) {
        GatewayRecordV2 r;
        r.m_port = 1;
        // m_uptime is seeded with 7 so that a stray write by any element shows.
        r.m_uptime = 7;
        // An exact-size copy so that a read past the end shows under the sanitizers.
        const std::vector<uint8_t> exact(c.list);
        EXPECT_EQ(DecodeElements(r, exact.data(), exact.size()), c.consumed) << c.name;
        EXPECT_EQ(r.m_port, c.port) << c.name;
        EXPECT_EQ(r.m_uptime, 7u) << c.name;
    }

    // Each element declares fewer value bytes than its fixed layout needs, so every checked field
    // stays at its zero default.
    const std::vector<uint8_t> shortFixed[] = {
        Bytes({0x08, 0x0B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
        Bytes({0x09, 0x04, 1, 2, 3, 4}),
        Bytes({0x0A, 0x04, 1, 2, 3, 4}),
        Bytes({0x0B, 0x03, 1, 2, 3}),
        Bytes({0x0E, 0x03, 1, 2, 3}),
        Bytes({0x13, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}),
        Bytes({0x12, 0x05, 2, 'X', 'Y', 'Z', 1}),
        Bytes({0x16, 0x02, 0x12, 0x34}),
    };
    for (const auto& list : shortFixed) {
        GatewayRecordV2 r;
        Decode(r, list);
        EXPECT_EQ(r.m_staticIp, 0u);
        EXPECT_EQ(r.m_ip, 0u);
        EXPECT_EQ(r.m_dns1, 0u);
        EXPECT_EQ(r.m_currentDns1, 0u);
        EXPECT_EQ(r.m_uptime, 0u);
        EXPECT_EQ(r.m_counters[0], 0u);
        EXPECT_EQ(r.m_moduleCode, "");
        EXPECT_EQ(r.m_idNumber, 0);
    }
}

TEST(ParameterElements, EncodesTheParameterSetExample)
{
    // The expected bytes run as follows. Description type 1 holds the five letters, then comes
    // type 7 with one zero byte and host name type 2 with eleven letters. An empty type 3 follows,
    // then registration type 4 holding only kind byte 1 since the name is empty, and finally the
    // port 0x1C2B.
    GatewayRecordV2 r;
    r.m_description = "Lager";
    r.m_hostname = "RQ58-0A1B2C";
    r.m_regKind = REG_HOSTNAME;
    r.m_port = 7211;
    EXPECT_EQ(*EncodeParameterSet(r), Bytes({0x01, 0x05, 0x4C, 0x61, 0x67, 0x65, 0x72, 0x07, 0x01, 0x00, 0x02,
                                             0x0B, 0x52, 0x51, 0x35, 0x38, 0x2D, 0x30, 0x41, 0x31, 0x42, 0x32,
                                             0x43, 0x03, 0x00, 0x04, 0x01, 0x01, 0x0C, 0x02, 0x1C, 0x2B}));
}

TEST(ParameterElements, ParameterSetFollowsTheFlags)
{
    GatewayRecordV2 r;
    r.m_regKind = REG_HOSTNAME;
    // Types 1, 7, 2, 3 and 4 always come first and port 12 comes last. Type 8 is added with the
    // static IP flag, and type 10 with the static DNS flag.
    EXPECT_EQ(TypesOf(*EncodeParameterSet(r)), (std::vector<int>{1, 7, 2, 3, 4, 12}));
    r.m_netFlags = FLAG_STATIC_IP;
    EXPECT_EQ(TypesOf(*EncodeParameterSet(r)), (std::vector<int>{1, 7, 2, 3, 4, 8, 12}));
    r.m_netFlags = FLAG_STATIC_DNS;
    EXPECT_EQ(TypesOf(*EncodeParameterSet(r)), (std::vector<int>{1, 7, 2, 3, 4, 10, 12}));

    r.m_netFlags = FLAG_STATIC_IP | FLAG_STATIC_DNS | 0x01;
    r.m_staticIp = 0x0A0A0A0A;
    r.m_staticNetmask = 0xFFFFFF00;
    r.m_staticGateway = 0x0A0A0A63;
    r.m_dns1 = 0x08080808;
    r.m_dns2 = 0x08080404;
    const auto list = *EncodeParameterSet(r);
    EXPECT_EQ(TypesOf(list), (std::vector<int>{1, 7, 2, 3, 4, 8, 10, 12}));
    GatewayRecordV2 back;
    // The whole flag byte comes back, so the extra bit 0x01 returns as 0xC1.
    EXPECT_EQ(Decode(back, list), list.size());
    EXPECT_EQ(back.m_netFlags, 0xC1);
    EXPECT_EQ(back.GetStaticIpText(), "10.10.10.10");
    EXPECT_EQ(back.GetStaticNetmaskText(), "255.255.255.0");
    EXPECT_EQ(back.GetStaticGatewayText(), "10.10.10.99");
    EXPECT_EQ(back.GetDns1Text(), "8.8.8.8");
    EXPECT_EQ(back.GetDns2Text(), "8.8.4.4");
}

TEST(ParameterElements, TextsThatDoNotFitTheirElementAreRefusedNotCut)
{
    struct Case
    {
        const char* name;
        std::function<void(GatewayRecordV2&)> fill;
        bool encoded;
    };
    // The limits are a 32-byte description, a 255-byte host name and domain, and a 254-byte
    // registration name, because the kind byte counts in its length. Under an IPv4 kind the text
    // is not encoded, so any length passes.
    const Case cases[] = {
        {"description of 32", [](GatewayRecordV2& r) { r.m_description = std::string(32, 'd'); }, true},
        {"description of 33", [](GatewayRecordV2& r) { r.m_description = std::string(33, 'd'); }, false},
        {"host name of 255", [](GatewayRecordV2& r) { r.m_hostname = std::string(255, 'h'); }, true},
        {"host name of 256", [](GatewayRecordV2& r) { r.m_hostname = std::string(256, 'h'); }, false},
        {"domain of 256", [](GatewayRecordV2& r) { r.m_domain = std::string(256, 'x'); }, false},
        // The kind byte shares the length byte with the registration name.
        {"registration name of 254", [](GatewayRecordV2& r) { r.m_regText = std::string(254, 'r'); }, true},
        {"registration name of 255", [](GatewayRecordV2& r) { r.m_regText = std::string(255, 'r'); }, false},
        {"long text behind an IPv4 kind",
         [](GatewayRecordV2& r) {
             r.m_regKind = REG_IPV4;
             r.m_regText = std::string(300, 'r');
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayRecordV2 r;
        r.m_regKind = REG_HOSTNAME;
        c.fill(r);
        // An oversized text makes the whole set nullopt rather than producing a cut element.
        const std::optional<Bytes> list = EncodeParameterSet(r);
        ASSERT_EQ(list.has_value(), c.encoded);
        if (list) {
            GatewayRecordV2 back;
            ASSERT_EQ(Decode(back, *list), list->size());
            EXPECT_EQ(back.m_description, r.m_description);
            EXPECT_EQ(back.m_hostname, r.m_hostname);
            EXPECT_EQ(back.GetRegAddressText(), r.GetRegAddressText());
        }
    }

    // Kinds 0 and 9 are not among the named ones, yet the kind byte and the shown text still round
    // trip.
    for (const int kind : {REG_IPV4, REG_IPV6, 0, 9}) {
        GatewayRecordV2 r;
        r.m_regKind = kind;
        r.m_regIpv4 = {192, 0, 2, 7};
        r.m_regIpv6.fill(0xEE);
        GatewayRecordV2 again;
        const auto encoded = *EncodeParameterSet(r);
        ASSERT_EQ(Decode(again, encoded), encoded.size()) << kind;
        EXPECT_EQ(again.m_regKind, kind);
        EXPECT_EQ(again.GetRegAddressText(), r.GetRegAddressText()) << kind;
    }
}

TEST(ParameterElements, ParseRegAddressText)
{
    struct Case
    {
        std::string text;
        int kind;
        std::string shown;
    };
    const std::string ipv6 = "2001:0db8:0000:0000:0000:0000:0000:0001";
    // Only four numbers from 0 to 255 make IPv4. The full eight-group hex form makes IPv6, stored
    // and shown in lowercase. Anything else stays a host name, even an empty text.
    const Case cases[] = {
        {"10.0.0.1", REG_IPV4, "10.0.0.1"},
        {"server.local", REG_HOSTNAME, "server.local"},
        {".a.b.c", REG_HOSTNAME, ".a.b.c"},
        // Only what reads as four numbers 0-255 is an address; the rest is a name, never 0.0.0.0.
        {"1.2.3.", REG_HOSTNAME, "1.2.3."},
        {"gw.site.example.com", REG_HOSTNAME, "gw.site.example.com"},
        {"10.0.0.300", REG_HOSTNAME, "10.0.0.300"},
        {"", REG_HOSTNAME, ""},
        {"a.b", REG_HOSTNAME, "a.b"},
        {ipv6, REG_IPV6, ipv6},
        {"2001:0DB8:ABCD:0000:0000:0000:0000:00FF", REG_IPV6, "2001:0db8:abcd:0000:0000:0000:0000:00ff"},
        {std::string(39, 'h'), REG_HOSTNAME, std::string(39, 'h')},
        // Colons in place but a group that is not hex: not an address, kept as a name.
        {"2001:0db8:0000:0000:0000:0000:0000:00g1", REG_HOSTNAME, "2001:0db8:0000:0000:0000:0000:0000:00g1"},
    };
    for (const auto& c : cases) {
        GatewayRecordV2 r;
        ParseRegAddressText(r, c.text);
        EXPECT_EQ(r.m_regKind, c.kind) << c.text;
        EXPECT_EQ(r.GetRegAddressText(), c.shown) << c.text;
    }
    GatewayRecordV2 r;
    ParseRegAddressText(r, ipv6);
    // IPv6 groups are stored as bytes in text order.
    EXPECT_EQ(r.m_regIpv6,
              (std::array<uint8_t, 16>{0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    ParseRegAddressText(r, "10.0.0.1");
    EXPECT_EQ(r.m_regIpv4, (std::array<uint8_t, 4>{0x0A, 0, 0, 1}));
}

} // namespace
} // namespace quarnel
