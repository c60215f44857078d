#include "device/Ipv4Address.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quarnel {
namespace {

// Every typed address goes through this one reading: four decimal numbers 0-255 and nothing else.
// The cases on the refused side all used to reach gateways as some other address.
TEST(Ipv4Address, OnlyFourNumbersFrom0To255)
{
    struct Case
    {
        const char* text;
        std::optional<uint32_t> address;
    };
    const Case cases[] = {
        {"192.168.1.10", 0xC0A8010A},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0xFFFFFFFF},
        {"10.0.0.77", 0x0A00004D},
        {"010.001.000.009", 0x0A010009}, // leading zeros are decimal, as the address fields read them
        {"", std::nullopt},
        {"10.1", std::nullopt},       // inet_addr: 10.0.0.1
        {"10.1.2", std::nullopt},     // inet_addr: 10.1.0.2
        {"3232235786", std::nullopt}, // inet_addr: 192.168.1.10
        {"300.1.1.1", std::nullopt},  // inet_addr: 255.255.255.255; the old v2 reading carried over
        {"1.2.3.256", std::nullopt},
        {"10..1.1", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"0x7f.0.0.1", std::nullopt},
        {"1.2.3.0001", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {"1.2.3.4\n", std::nullopt},
        {"-1.0.0.0", std::nullopt},
        {"+1.0.0.0", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"1.2.3.4/24", std::nullopt},
        {"١.٢.٣.٤", std::nullopt}, // digits of another script
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseIpv4Address(c.text), c.address) << '"' << c.text << '"';
        if (c.address) {
            // The one formatter writes what the parser reads back.
            EXPECT_EQ(ParseIpv4Address(Ipv4Text(*c.address)), c.address);
        }
    }
    EXPECT_EQ(ParseIpv4Address(std::string("1.2.3.4\0", 8)), std::nullopt);
    EXPECT_EQ(Ipv4Text(0xC0A8010A), "192.168.1.10");
    EXPECT_EQ(Ipv4Text(0), "0.0.0.0");
    EXPECT_EQ(Ipv4Text(0xFFFFFFFF), "255.255.255.255");
}

} // namespace
} // namespace quarnel
