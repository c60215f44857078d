/*
 * Tests the gateway conflict search, the conflict texts, the comparison of two reported records
 * and the reading of the PC's network from adapter texts. Tables are built from lists of IP
 * addresses, and each gateway's index is stored in the last two bytes of its MAC, so Explanations
 * can map every conflict back to its index and compare the texts. The cases cover DHCP gateways
 * without an address, /32 and /8 netmasks, duplicates counted in singular and plural, clashes with
 * the PC's own address, and no known PC network. A 5000-gateway table checks that a single
 * duplicate is found among them.
 */
#include "discovery/core/GatewayConflicts.h"

#include "device/GatewayRecordV2.h"
#include "device/V1Messages.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quarnel::test {
namespace {

// Packs four octets with the first one highest, so Ip(1, 2, 3, 4) is 0x01020304; each part must be
// below 256, or its bits spill into the next octet.
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

// Gateway n has the MAC 00:20:4a:00:nn:nn.
MacAddress MacOf(uint16_t n)
{
    // The high byte comes before the low byte: 4321 is 0x10E1, which gives 00:20:4a:00:10:e1 as
    // expected further down.
    return {0x00, 0x20, 0x4A, 0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

DeviceTable TableOf(const std::vector<uint32_t>& addresses)
{
    // Gateway n gets MacOf(n) and addresses[n]; past 65535 entries MacOf wraps, and MACs would
    // repeat.
    DeviceTable table;
    for (size_t n = 0; n < addresses.size(); ++n) {
        auto record = std::make_unique<GatewayRecord>();
        record->m_mac = MacOf(static_cast<uint16_t>(n));
        record->m_ip = addresses[n];
        const GatewayKey key = KeyOf(*record);
        table.emplace(key, std::move(record));
    }
    return table;
}

// The explanation per gateway number, for the gateways that have one.
std::map<size_t, std::string> Explanations(const DeviceTable& table, const GatewayConflicts& conflicts)
{
    std::map<size_t, std::string> texts;
    for (const auto& [key, conflict] : conflicts) {
        const MacAddress& mac = table.at(key)->m_mac;
        // Rebuilds the gateway number from the MAC's last two bytes, undoing MacOf, because the
        // conflicts are keyed by GatewayKey and not by index.
        texts[size_t{mac[4]} << 8 | mac[5]] = GatewayConflictText(conflict).toStdString();
    }
    return texts;
}

const std::string OUTSIDE = "Ikke på denne pc's subnet: gatewayen kan konfigureres, men ikke nås via IP";
const std::string SAME_AS_PC = "Samme IP-adresse som denne pc";

struct ConflictCase
{
    const char* name;
    // nullopt means no PC network is known; expected maps gateway index to text and leaves out
    // gateways without a conflict.
    std::optional<PcNetwork> pc;
    std::vector<uint32_t> gateways;
    std::map<size_t, std::string> expected;
};

TEST(GatewayConflicts, FlagsByCase)
{
    const PcNetwork lan24{Ip(192, 168, 1, 10), Ip(255, 255, 255, 0)};
    // Example for three on one address: gateways 0, 2 and 3 share one address while gateway 1 is
    // alone. Each of the three names the first other gateway in table order and counts the one
    // that remains as "1 anden". When a gateway has two findings, they are joined with a newline,
    // the subnet or PC line first.
    const std::vector<ConflictCase> cases{
        {"DHCP gateways without an address clash with nobody and are on no subnet",
         lan24,
         {0, 0, Ip(192, 168, 1, 20)},
         {}},
        {"/32: every other address is outside, the PC's own is a clash only",
         PcNetwork{Ip(192, 168, 1, 10), Ip(255, 255, 255, 255)},
         {Ip(192, 168, 1, 20), Ip(192, 168, 1, 10)},
         {{0, OUTSIDE}, {1, SAME_AS_PC}}},
        {"/8 takes in the whole first octet",
         PcNetwork{Ip(10, 1, 2, 3), Ip(255, 0, 0, 0)},
         {Ip(10, 200, 0, 1), Ip(10, 255, 255, 254), Ip(11, 0, 0, 1), Ip(9, 255, 255, 255)},
         {{2, OUTSIDE}, {3, OUTSIDE}}},
        {"three on one address name the first other one and count the rest",
         lan24,
         {Ip(192, 168, 1, 50), Ip(192, 168, 1, 51), Ip(192, 168, 1, 50), Ip(192, 168, 1, 50)},
         {{0, "Samme IP-adresse som 00:20:4a:00:00:02 og 1 anden"},
          {2, "Samme IP-adresse som 00:20:4a:00:00:00 og 1 anden"},
          {3, "Samme IP-adresse som 00:20:4a:00:00:00 og 1 anden"}}},
        {"five on one address count the rest in the plural",
         lan24,
         {Ip(192, 168, 1, 7), Ip(192, 168, 1, 7), Ip(192, 168, 1, 7), Ip(192, 168, 1, 7), Ip(192, 168, 1, 7)},
         {{0, "Samme IP-adresse som 00:20:4a:00:00:01 og 3 andre"},
          {1, "Samme IP-adresse som 00:20:4a:00:00:00 og 3 andre"},
          {2, "Samme IP-adresse som 00:20:4a:00:00:00 og 3 andre"},
          {3, "Samme IP-adresse som 00:20:4a:00:00:00 og 3 andre"},
          {4, "Samme IP-adresse som 00:20:4a:00:00:00 og 3 andre"}}},
        {"outside and duplicated at once, together with the PC's address",
         lan24,
         {Ip(10, 0, 0, 5), Ip(10, 0, 0, 5), Ip(192, 168, 1, 10), Ip(192, 168, 1, 10)},
         {{0, OUTSIDE + "\nSamme IP-adresse som 00:20:4a:00:00:01"},
          {1, OUTSIDE + "\nSamme IP-adresse som 00:20:4a:00:00:00"},
          {2, SAME_AS_PC + "\nSamme IP-adresse som 00:20:4a:00:00:03"},
          {3, SAME_AS_PC + "\nSamme IP-adresse som 00:20:4a:00:00:02"}}},
        {"without the PC's address only clashes between gateways count",
         std::nullopt,
         {Ip(172, 16, 0, 1), Ip(172, 16, 0, 1), Ip(10, 0, 0, 1)},
         {{0, "Samme IP-adresse som 00:20:4a:00:00:01"}, {1, "Samme IP-adresse som 00:20:4a:00:00:00"}}},
    };
    for (const ConflictCase& c : cases) {
        // Each case gets a fresh table, and its name is added to the failure message.
        const DeviceTable table = TableOf(c.gateways);
        EXPECT_EQ(Explanations(table, FindGatewayConflicts(table, c.pc)), c.expected) << c.name;
    }
}

TEST(GatewayConflicts, AdaptersThatHeardDifferentValuesAreNamed)
{
    // Two adapter names are joined by "og", three by commas and a final "og"; the adapter line
    // follows the duplicate line.
    GatewayConflict conflict;
    conflict.sameAsGateways = 1;
    conflict.otherMacText = QStringLiteral("00:20:4a:00:00:01");
    conflict.disagreeingAdapters = {QStringLiteral("eth0"), QStringLiteral("eth1")};
    EXPECT_EQ(GatewayConflictText(conflict).toStdString(),
              "Samme IP-adresse som 00:20:4a:00:00:01\nSvarer forskelligt på netkortene eth0 og eth1");
    // Resetting to a default conflict leaves only the adapter line in the text.
    conflict = {};
    conflict.disagreeingAdapters = {QStringLiteral("eth0"), QStringLiteral("eth1"), QStringLiteral("wlan0")};
    EXPECT_EQ(GatewayConflictText(conflict).toStdString(), "Svarer forskelligt på netkortene eth0, eth1 og wlan0");
}

TEST(GatewayConflicts, SameReportedValuesIgnoresOnlyWhatMovesOnByItself)
{
    GatewayRecordV2 base;
    base.m_mac = MacOf(1);
    base.m_ip = Ip(10, 0, 0, 1);
    base.m_dns1 = Ip(10, 0, 0, 53);
    struct Case
    {
        const char* name;
        std::function<void(GatewayRecordV2&)> change;
        bool same;
    };
    // Each case changes one field on a copy of base: uptime and counters still count as the same,
    // every other change shown does not.
    const std::vector<Case> cases{
        {"uptime", [](GatewayRecordV2& r) { r.m_uptime += 5; }, true},
        {"counters", [](GatewayRecordV2& r) { r.m_counters[3] += 1; }, true},
        {"description", [](GatewayRecordV2& r) { r.m_description = "other"; }, false},
        {"fixed address", [](GatewayRecordV2& r) { r.m_staticIp = Ip(10, 66, 66, 66); }, false},
        {"DNS", [](GatewayRecordV2& r) { r.m_dns1 = Ip(6, 6, 6, 6); }, false},
        {"password check", [](GatewayRecordV2& r) { r.m_passwordCheck = 1; }, false},
    };
    for (const Case& c : cases) {
        GatewayRecordV2 other = base;
        c.change(other);
        EXPECT_EQ(SameReportedValues(base, other), c.same) << c.name;
    }
    GatewayRecord v1;
    // Copies base's GatewayRecord part into a plain GatewayRecord and then sets m_generation,
    // which must make the two compare as different.
    static_cast<GatewayRecord&>(v1) = base;
    v1.m_generation = 1;
    EXPECT_FALSE(SameReportedValues(base, v1)) << "a v1 reply against a v2 one";
}

TEST(GatewayConflicts, OneDuplicateAmongFiveThousand)
{
    // 10.0.0.1 upwards on a /16, with gateway 4321 given the address of gateway 17.
    std::vector<uint32_t> addresses;
    for (uint32_t n = 0; n < 5000; ++n) {
        // The offsets carry across octets, and the last address, Ip(10, 0, 0, 1) + 4999, still
        // lies inside the /16.
        addresses.push_back(Ip(10, 0, 0, 1) + n);
    }
    // Gateway 4321 now duplicates gateway 17, so each must name the other: MacOf(17) ends in 00:11
    // and MacOf(4321) in 10:e1.
    addresses[4321] = addresses[17];
    const DeviceTable table = TableOf(addresses);
    // The PC's address lies 200 * 256 = 51200 above the first gateway's, past all 5000 gateways,
    // so neither an outside nor a same-as-PC text appears.
    const auto conflicts = FindGatewayConflicts(table, PcNetwork{Ip(10, 0, 200, 1), Ip(255, 255, 0, 0)});
    EXPECT_EQ(Explanations(table, conflicts), (std::map<size_t, std::string>{
                                                  {17, "Samme IP-adresse som 00:20:4a:00:10:e1"},
                                                  {4321, "Samme IP-adresse som 00:20:4a:00:00:11"}}));
}

TEST(GatewayConflicts, PcNetworkComesFromTheAdapterTexts)
{
    // Only the first text (address) and the third (netmask) are read here; the other two are left
    // empty in the failing calls below.
    const auto network = PcNetworkOf({"192.168.1.10", "192.168.1.1", "255.255.255.0", "eth0"});
    ASSERT_TRUE(network);
    EXPECT_EQ(network->address, Ip(192, 168, 1, 10));
    EXPECT_EQ(network->netmask, Ip(255, 255, 255, 0));
    // No adapter chosen yet, an adapter without an address, texts that are not addresses.
    for (const auto& [address, netmask] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"0.0.0.0", "0.0.0.0"}, {"192.168.1", "255.255.255.0"}, {"192.168.1.256", "255.255.255.0"},
             {"192.168.1.10", "255.255.255.0.0"}, {"192.168.1.-1", "255.255.255.0"}}) {
        // Empty, all-zero, three-part, out-of-range, five-part and negative texts must each yield
        // no network.
        EXPECT_FALSE(PcNetworkOf({address, "", netmask, ""})) << address << " / " << netmask;
    }
}

} // namespace
} // namespace quarnel::test
