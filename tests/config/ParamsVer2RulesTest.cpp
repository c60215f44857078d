#include "config/core/ParamsVer2Rules.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(ParamsVer2Rules, AddressLikePcTakesTheNetworkFromThePcAndTheHostFromTheField)
{
    const struct
    {
        const char* typed;
        const char* netmask;
        const char* gateway;
        const char* ip;
    } cases[] = {
        {"10.0.0.77", "255.255.255.0", "192.168.1.1", "192.168.1.77"},
        {"", "255.255.255.0", "192.168.1.1", "192.168.1.255"}, // empty field converts to all ones
        {"10.0.3.77", "255.255.0.0", "172.16.9.1", "172.16.3.77"},
        {"10.0.0.77", "255.255.255.0", "", "10.0.0.77"},  // no PC gateway: the field stands in
        {"10.0.0.77", "0.0.0.0", "0.0.0.0", "10.0.0.77"}, // no adapter chosen
    };
    for (const auto& c : cases) {
        const AddressTexts result = AddressLikePc(c.typed, c.netmask, c.gateway);
        EXPECT_EQ(result.ip, c.ip) << c.typed;
        EXPECT_EQ(result.netmask, c.netmask);
        EXPECT_EQ(result.gateway, c.gateway);
    }
}

TEST(ParamsVer2Rules, PortText)
{
    EXPECT_EQ(ParsePortText("7211"), 7211);
    EXPECT_EQ(ParsePortText(" 7211 "), 7211);
    EXPECT_EQ(ParsePortText("1"), 1);
    EXPECT_EQ(ParsePortText("65535"), 65535);
    EXPECT_EQ(ParsePortText("00080"), 80);
    for (const char* bad : {"", "0", "65536", "70000", "123456", "72 11", "7211x", "-1", "+80"}) {
        EXPECT_FALSE(ParsePortText(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(ParamsVer2Rules, TrimTrailingSpaceKeepsLeadingSpace)
{
    EXPECT_EQ(TrimTrailingSpace("  a b \t\r\n\v\f "), "  a b");
    EXPECT_EQ(TrimTrailingSpace("   "), "");
    EXPECT_EQ(TrimTrailingSpace("\xA0"), "\xA0"); // no-break space is a character here
}

TEST(ParamsVer2Rules, DefaultHostnameSuffixIsTheMacTailInCapitals)
{
    const uint8_t mac[6] = {0x00, 0x50, 0xC2, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(DefaultHostnameSuffix(mac), "ABCDEF");
    const uint8_t low[6] = {0xFF, 0xFF, 0xFF, 0x01, 0x0A, 0x00};
    EXPECT_EQ(DefaultHostnameSuffix(low), "010A00");
}

} // namespace
} // namespace quarnel
