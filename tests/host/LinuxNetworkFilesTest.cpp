/*
 * Exercises the Linux readers of network system files on inputs built in the test itself: the
 * route table parser, the resolver configuration parsers, the adapter description built from
 * interface traits, and the trait reader run against a temporary tree laid out like the interface
 * class directory. The last case reads the machine's real adapter list and checks only properties
 * that every listed adapter must have, so it passes on any host.
 */
#include "host/linux/LinuxNetworkFiles.h"

#include "host/SystemNetworkInformation.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The readers of the Linux system files, on texts and trees made here; and the system's own list.
// (The Windows backend's readers are in WindowsAdapterListTest.cpp.)

namespace quarnel {
namespace {

TEST(LinuxNetworkFiles, DefaultGatewayPerInterfaceFromTheRouteTable)
{
    // Only routes with an all-zero destination and an up flag count, so the subnet route drops
    // out. The garbage line is skipped without spoiling the rest. Of eth1's two default routes the
    // lower metric is kept, whatever becomes of the line with a space before its gateway.
    const char* table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"  // 192.168.2.1
        "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"  // subnet route
        "eth1\t00000000\t FE0A0A0A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n" // 10.10.10.254, metric 600
        "eth1\t00000000\t010A0A0A\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"   // 10.10.10.1 wins on metric
        "eth2\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"    // not up
        "garbage line\n";
    const auto gateways = ParseDefaultGateways(table);
    EXPECT_EQ(gateways,
              (std::map<std::string, std::string>{{"eth0", "192.168.2.1"}, {"eth1", "10.10.10.1"}}));
}

TEST(LinuxNetworkFiles, NameServersAndDomainFromTheResolverConfiguration)
{
    const char* conf = "# comment\n"
                       "search office.example lab.example\n"
                       "nameserver 192.0.2.53\n"
                       "nameserver fe80::1\n"
                       "nameserver\t198.51.100.53\r\n"
                       "nameserver 300.1.1.1\n"
                       "options ndots:2\n";
    EXPECT_EQ(ParseNameServers(conf), (std::vector<std::string>{"192.0.2.53", "198.51.100.53"}));
    EXPECT_EQ(ParseResolverDomain(conf), "office.example");
    // A domain line wins over the first search entry even when it comes after the search line;
    // with neither line present the result is empty.
    EXPECT_EQ(ParseResolverDomain(std::string(conf) + "domain corp.example\n"), "corp.example");
    EXPECT_EQ(ParseResolverDomain("nameserver 192.0.2.53\n"), "");
}

TEST(LinuxNetworkFiles, DescriptionNamesTheAdapterAndItsKind)
{
    struct Case
    {
        InterfaceTraits traits;
        const char* expected;
    };
    // Traits are devType, hardware type, wireless and hasDevice. A named devType gives the kind
    // directly, and hardware type 0xFFFE gives a tunnel. Hardware type 1 gives Ethernet with a
    // device and a virtual adapter without one.
    const Case cases[] = {
        {{"", 1, false, true}, "eth0 (Ethernet)"},
        {{"wlan", 1, true, true}, "eth0 (Trådløst netværk)"},
        {{"bridge", 1, false, false}, "eth0 (Netværksbro)"},
        {{"vlan", 1, false, false}, "eth0 (VLAN)"},
        {{"", 0xFFFE, false, false}, "eth0 (Tunnel)"},
        {{"", 1, false, false}, "eth0 (Virtuelt netkort)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdapterDescription("eth0", c.traits), c.expected);
    }
}

TEST(LinuxNetworkFiles, TraitsAreReadFromTheClassTree)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("wlan0/wireless");
    QDir(root.path()).mkpath("wlan0/device");
    QFile type(root.path() + "/wlan0/type");
    ASSERT_TRUE(type.open(QIODevice::WriteOnly));
    type.write("1\n");
    type.close();
    QFile uevent(root.path() + "/wlan0/uevent");
    ASSERT_TRUE(uevent.open(QIODevice::WriteOnly));
    uevent.write("DEVTYPE=wlan\nINTERFACE=wlan0\n");
    uevent.close();

    const InterfaceTraits traits = ReadInterfaceTraits(root.path().toStdString(), "wlan0");
    EXPECT_EQ(traits.devType, "wlan");
    EXPECT_EQ(traits.hardwareType, 1);
    EXPECT_TRUE(traits.wireless);
    EXPECT_TRUE(traits.hasDevice);
    // A name that climbs out of the root is not followed, so nothing is read and devType stays
    // empty.
    EXPECT_EQ(ReadInterfaceTraits(root.path().toStdString(), "../wlan0").devType, "");
}

TEST(LinuxNetworkInformation, ListsNoLoopbackAndEveryAdapterHasItsTexts)
{
    // Reads this machine's own adapters; no socket traffic is involved.
    const AdapterList list = CreateSystemNetworkInformation()->ReadAdapters();
    ASSERT_EQ(list.status, AdapterListStatus::Ok);
    for (const NetworkAdapter& adapter : list.adapters) {
        EXPECT_NE(adapter.name, "lo");
        EXPECT_NE(adapter.info.address.rfind("127.", 0), 0u) << adapter.name;
        EXPECT_FALSE(adapter.info.netmask.empty());
        EXPECT_FALSE(adapter.info.gateway.empty());
        EXPECT_EQ(adapter.info.description.rfind(adapter.name + " (", 0), 0u);
        EXPECT_NE(adapter.info.interfaceIndex, 0u) << adapter.name;
    }
}

} // namespace
} // namespace quarnel
