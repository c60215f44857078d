/*
 * Checks the second-generation record. A new one is generation 1 with variant 0. Its type name
 * depends on type, pid and variant, and reads the same through a GatewayRecord reference. The ID
 * prints as four hex digits, and the DHCP and DNS setters keep a static address implying static
 * DNS. Address texts, copies and Clone are checked as well.
 */
#include "device/GatewayRecordV2.h"

#include "device/ParameterElements.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(GatewayRecordV2, NewRecordIsSecondGeneration)
{
    const GatewayRecordV2 r;
    EXPECT_EQ(r.m_generation, 1);
    EXPECT_EQ(r.m_variant, 0);
    EXPECT_EQ(r.GetTypeName(), "<Ukendt>");
    EXPECT_EQ(r.GetIdText(), "");
    EXPECT_EQ(r.GetRegAddressText(), "");
}

TEST(GatewayRecordV2, TypeNames)
{
    struct Case
    {
        uint8_t type;
        uint16_t pid;
        int variant;
        const char* name;
        bool pt44;
    };
    // For type 3 with pid 135, variant 1 adds (OF), variant 3 adds (med PT44) and variant 4
    // becomes PT44-IP. Pid 136 stays RQ13 even at variant 4, where IsPT44Ip is still true. Type 2
    // ignores the variant.
    const Case cases[] = {
        {3, 135, 0, "RQ58 v2", false},  {3, 135, 1, "RQ58 v2 (OF)", false},
        {3, 135, 2, "RQ58 v2", false},  {3, 135, 3, "RQ58 v2 (med PT44)", false},
        {3, 135, 4, "PT44-IP", true},   {3, 136, 4, "RQ13", true},
        {2, 135, 3, "RQ58 v1", false},  {0, 135, 1, "<Ukendt>", false},
        {5, 136, 0, "<Ukendt>", false},
    };
    for (const auto& c : cases) {
        GatewayRecordV2 r;
        r.m_type = c.type;
        r.m_pid = c.pid;
        r.m_variant = c.variant;
        EXPECT_EQ(r.GetTypeName(), c.name) << int{c.type} << " " << c.pid << " " << c.variant;
        EXPECT_EQ(r.IsPT44Ip(), c.pt44);
        // The same answers through the base class.
        const GatewayRecord& base = r;
        EXPECT_EQ(base.GetTypeName(), c.name);
    }
}

TEST(GatewayRecordV2, IdText)
{
    GatewayRecordV2 r;
    r.m_idNumber = 0x00AB;
    EXPECT_EQ(r.GetIdText(), "00AB");
    r.m_idNumber = 0x1234;
    EXPECT_EQ(r.GetIdText(), "1234");
    r.m_idNumber = 0xFFFF;
    EXPECT_EQ(r.GetIdText(), "FFFF");
}

TEST(GatewayRecordV2, FlagOperationsKeepFixedIpImplyingFixedDns)
{
    struct Case
    {
        uint8_t flags;
        bool dhcp;
        bool autoDns;
        uint8_t result;
    };
    // The two flags together make 0xC0, and static DNS alone is 0x40. Turning DHCP off sets both,
    // and turning automatic DNS on clears both, so 0x00 with false then true ends at 0x00.
    const Case cases[] = {
        {0x00, false, true, 0x00}, // fixed IPv4 with automatic DNS ends as DHCP
        {0x00, false, false, 0xC0}, {0x00, true, true, 0x00},
        {0x00, true, false, 0x40},  {0xC0, true, true, 0x00},
        {0xC0, true, false, 0x40},  {0x3F, false, false, 0xFF}, // other bits are carried
        {0xFF, true, true, 0x3F},
    };
    for (const auto& c : cases) {
        GatewayRecordV2 r;
        r.m_netFlags = c.flags;
        r.SetDhcp(c.dhcp);
        r.SetAutoDns(c.autoDns);
        EXPECT_EQ(r.m_netFlags, c.result) << int{c.flags} << c.dhcp << c.autoDns;
        EXPECT_EQ(r.UsesDhcp(), (c.result & FLAG_STATIC_IP) == 0);
        EXPECT_EQ(r.UsesAutoDns(), (c.result & FLAG_STATIC_DNS) == 0);
    }
    // Order matters: SetAutoDns(true) after SetDhcp(false) also clears the static address bit.
    GatewayRecordV2 r;
    r.SetDhcp(false);
    EXPECT_EQ(r.m_netFlags, 0xC0);
    r.SetAutoDns(true);
    EXPECT_EQ(r.m_netFlags, 0x00);
}

TEST(GatewayRecordV2, AddressTextsAndCopies)
{
    GatewayRecordV2 r;
    // Addresses are held with the first octet in the most significant byte, so 0xC0A8016B shows as
    // 192.168.1.107.
    r.m_staticIp = 0xC0A8016B;
    r.m_staticNetmask = 0xFFFFFF00;
    r.m_staticGateway = 0xC0A80163;
    r.m_dns1 = 0xFFFEFDFC;
    r.m_currentDns1 = 0xC0A80101;
    r.m_port = 7211;
    r.m_hostname = "RQ58-11336E";
    r.m_counters[7] = 42;
    EXPECT_EQ(r.GetStaticIpText(), "192.168.1.107");
    EXPECT_EQ(r.GetStaticNetmaskText(), "255.255.255.0");
    EXPECT_EQ(r.GetStaticGatewayText(), "192.168.1.99");
    EXPECT_EQ(r.GetDns1Text(), "255.254.253.252");
    EXPECT_EQ(r.GetDns2Text(), "0.0.0.0");
    EXPECT_EQ(r.GetCurrentDns1Text(), "192.168.1.1");
    EXPECT_EQ(r.GetPortText(), "7211");

    const GatewayRecordV2 copy = r;
    EXPECT_EQ(copy.m_hostname, r.m_hostname);
    EXPECT_EQ(copy.m_counters, r.m_counters);
    // Cloning through the base reference keeps the dynamic type, so the V2 fields and generation 1
    // survive.
    const auto clone = static_cast<const GatewayRecord&>(r).Clone();
    const auto* v2 = dynamic_cast<const GatewayRecordV2*>(clone.get());
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->m_hostname, "RQ58-11336E");
    EXPECT_EQ(v2->m_generation, 1);
}

} // namespace
} // namespace quarnel
