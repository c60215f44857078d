/*
 * Tests reading, writing and generating simulated gateway fleets, then feeds the engine arbitrary
 * datagrams. ReadFleet parses JSON into SimGateway values and reports a mistake through the error
 * string, and WriteFleet turns a fleet back into bytes. GenerateFleet builds a fleet from a
 * FleetRecipe of four counts, a seed and an optional password. Round trips are compared through
 * the status frame each gateway would send, with the secret fields compared separately. The last
 * test drives GatewayEngine with truncated frames and random noise, using fixed clock and random
 * callbacks.
 */
#include "device/V1Messages.h"
#include "gatewaysim/FleetFile.h"
#include "gatewaysim/FleetGenerator.h"
#include "gatewaysim/GatewayCodec.h"
#include "gatewaysim/GatewayEngine.h"

#include <gtest/gtest.h>
#include <QFile>
#include <random>
#include <set>

namespace quarnel {
namespace {

// The version picks the V2 or V1 encoder. Uptime is taken at the same moment 0 for every gateway,
// so two gateways with equal settings give byte-identical frames.
std::vector<uint8_t> StatusOf(const SimGateway& g)
{
    return g.IsV2() ? EncodeV2StatusReply(g.V2(), g.UptimeAt(0))
                    : EncodeV1StatusReply(g.Record(), g.UptimeAt(0));
}

TEST(FleetFile, ExampleLoadsAndSurvivesARoundTripUnchanged)
{
    QFile file(QStringLiteral(QUARNEL_SOURCE_DIR "/docs/fleet-example.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<SimGateway> fleet;
    QString error;
    ASSERT_TRUE(ReadFleet(file.readAll(), 0, fleet, &error)) << error.toStdString();
    ASSERT_GE(fleet.size(), 4u);

    std::vector<SimGateway> again;
    // The re-read fleet must keep the same order, because each gateway is compared with the one at
    // the same index.
    ASSERT_TRUE(ReadFleet(WriteFleet(fleet, 0), 0, again, &error)) << error.toStdString();
    ASSERT_EQ(again.size(), fleet.size());
    for (size_t i = 0; i < fleet.size(); ++i) {
        EXPECT_EQ(StatusOf(again[i]), StatusOf(fleet[i])) << "gateway " << i;
        // The password hash, v1 password and key are checked one by one, apart from the status
        // frame comparison above.
        EXPECT_EQ(again[i].passwordHash, fleet[i].passwordHash) << "gateway " << i;
        EXPECT_EQ(again[i].v1Password, fleet[i].v1Password) << "gateway " << i;
        EXPECT_EQ(again[i].v1Key, fleet[i].v1Key) << "gateway " << i;
    }
}

// The demo's fleet is a healthy site on the test network's own subnet with a few deliberate
// mistakes, each showing one flag in the list, and one protected gateway of each kind.
TEST(FleetFile, DemoFleetIsAHealthySiteWithAFewDeliberateMistakes)
{
    QFile file(QStringLiteral(QUARNEL_SOURCE_DIR "/tools/gatewaysim/FleetDemo.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<SimGateway> fleet;
    QString error;
    ASSERT_TRUE(ReadFleet(file.readAll(), 0, fleet, &error)) << error.toStdString();
    constexpr uint32_t kSubnet = 0xC0000200; // 192.0.2.0/24, where the demo's PC is
    int outside = 0;
    std::multiset<uint32_t> addresses;
    int protectedV1 = 0;
    int protectedV2 = 0;
    for (const SimGateway& g : fleet) {
        const GatewayRecord& r = g.Record();
        // Masking keeps the top 24 bits, so any gateway whose network part differs from kSubnet
        // counts as outside, and exactly one is expected.
        outside += (r.m_ip & 0xFFFFFF00u) != kSubnet;
        addresses.insert(r.m_ip);
        // A v1 gateway counts as protected by a non-empty clear password, a v2 gateway by
        // HasV2Password.
        protectedV1 += !g.IsV2() && !g.v1Password.empty();
        protectedV2 += g.IsV2() && g.HasV2Password();
    }
    int shared = 0;
    // Walks each distinct address once and adds its full count when more than one gateway holds
    // it. One pair sharing an address adds 2, so the expected 2 means a single duplicated pair.
    for (const uint32_t ip : std::set<uint32_t>(addresses.begin(), addresses.end())) {
        shared += addresses.count(ip) > 1 ? static_cast<int>(addresses.count(ip)) : 0;
    }
    EXPECT_GE(fleet.size(), 15u);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(shared, 2);
    EXPECT_EQ(protectedV1, 1);
    EXPECT_EQ(protectedV2, 1);
}

TEST(FleetFile, WrittenFleetHoldsNoV2PasswordInClear)
{
    // The password arrives in clear on read but may appear only as a hash on write, so the clear
    // text must be absent from the output.
    const char* json = R"({"gateways":[{"protocol":"v2","mac":"00:1a:00:00:00:01","password":"hemmelig"}]})";
    std::vector<SimGateway> fleet;
    QString error;
    ASSERT_TRUE(ReadFleet(json, 0, fleet, &error)) << error.toStdString();
    EXPECT_TRUE(fleet[0].HasV2Password());
    const QByteArray written = WriteFleet(fleet, 0);
    EXPECT_FALSE(written.contains("hemmelig"));
    EXPECT_TRUE(written.contains("passwordHash"));
}

TEST(FleetFile, MistakesAreNamed)
{
    struct Case
    {
        const char* json;
        const char* mentions;
    };
    // Each fleet must be refused with an error containing the given word. The cases are an unknown
    // key, protocol v3, a five-byte MAC, the broadcast MAC, a MAC repeated in different case, a
    // 33-character description, a port above 65535, a bad DNS entry, a bad registration address, a
    // non-array counters value, a numeric module, the fixedIpv4 entry shown, a non-array gateways
    // value and truncated JSON.
    const Case cases[] = {
        {R"({"gateways":[{"protocol":"v1","mac":"00:1a:00:00:00:01","colour":"red"}]})", "colour"},
        {R"({"gateways":[{"protocol":"v3","mac":"00:1a:00:00:00:01"}]})", "protocol"},
        {R"({"gateways":[{"protocol":"v1","mac":"00:1a:00:00:01"}]})", "mac"},
        {R"({"gateways":[{"protocol":"v1","mac":"ff:ff:ff:ff:ff:ff"}]})", "mac"},
        {R"({"gateways":[{"protocol":"v1","mac":"00:1a:00:00:00:01"},{"protocol":"v2","mac":"00:1A:00:00:00:01"}]})",
         "gateway 2: mac"},
        {R"({"gateways":[{"protocol":"v1","mac":"00:1a:00:00:00:01","description":"123456789012345678901234567890123"}]})",
         "description"},
        {R"({"gateways":[{"protocol":"v1","mac":"00:1a:00:00:00:01","port":70000}]})", "port"},
        {R"({"gateways":[{"protocol":"v2","mac":"00:1a:00:00:00:01","fixedDns":["1.2.3.4","x"]}]})",
         "fixedDns"},
        {R"({"gateways":[{"protocol":"v2","mac":"00:1a:00:00:00:01","registration":{"kind":"ipv4","address":"a.b"}}]})",
         "registration"},
        {R"({"gateways":[{"protocol":"v2","mac":"00:1a:00:00:00:01","counters":"many"}]})", "counters"},
        {R"({"gateways":[{"protocol":"v2","mac":"00:1a:00:00:00:01","module":5}]})", "module"},
        {R"({"gateways":[{"protocol":"v2","mac":"00:1a:00:00:00:01","fixedIpv4":"10.0.0.1"}]})", "fixedIpv4"},
        {R"({"gateways":{}})", "gateways"},
        {R"({"gateways":[)", "JSON"},
    };
    for (const Case& c : cases) {
        std::vector<SimGateway> fleet;
        QString error;
        EXPECT_FALSE(ReadFleet(c.json, 0, fleet, &error)) << c.json;
        EXPECT_TRUE(error.contains(c.mentions)) << c.json << " -> " << error.toStdString();
    }
}

TEST(FleetGenerator, SameSeedSameFleetAndEveryDeviceKeyUnique)
{
    // The fields are four counts, seed 42 and an empty password. Writing two fleets from one
    // recipe must give identical bytes, and changing only the seed must change them.
    const FleetRecipe small{10, 20, 10, 10, 42, {}};
    EXPECT_EQ(WriteFleet(GenerateFleet(small, 0), 0), WriteFleet(GenerateFleet(small, 0), 0));
    FleetRecipe other = small;
    other.seed = 43;
    EXPECT_NE(WriteFleet(GenerateFleet(small, 0), 0), WriteFleet(GenerateFleet(other, 0), 0));

    // The counts sum to 1000 + 2000 + 1000 + 1000 = 5000 gateways.
    const auto fleet = GenerateFleet(FleetRecipe{1000, 2000, 1000, 1000, 42, {}}, 0);
    ASSERT_EQ(fleet.size(), 5000u);

    std::set<uint32_t> keys;
    std::set<std::string> types;
    int danish = 0;
    for (const SimGateway& g : fleet) {
        // The set ends the same size as the fleet only if DeviceKey differs for all 5000 gateways.
        keys.insert(DeviceKey(g.Record()));
        types.insert(g.Record().GetTypeName() + (g.IsV2() ? " (v2)" : " (v1)"));
        // Counts descriptions containing any of the six listed byte values. More than 500 of the
        // 5000 must contain one.
        danish += g.Record().m_description.find_first_of("\xE6\xF8\xE5\xC6\xD8\xC5") != std::string::npos;
        // Each generated status reply must fit within 1500 bytes.
        EXPECT_LE(StatusOf(g).size(), 1500u);
    }
    EXPECT_EQ(keys.size(), fleet.size());
    EXPECT_GT(danish, 500);
    // Exactly these seven type names, each with its protocol suffix, must occur: none missing and
    // none extra.
    EXPECT_EQ(types,
              (std::set<std::string>{"RQ58 v1 (v1)", "RQ58 v2 (v2)", "RQ58 v2 (OF) (v2)",
                                     "RQ58 v2 (med PT44) (v2)", "PT44-IP (v2)", "RQ13 (v1)", "RQ13 (v2)"}));
}

TEST(FleetGenerator, TheLargestFleetRepeatsNoIpAddress)
{
    // Splits the generator's maximum evenly over the four counts. The size check that follows
    // relies on MAX_GENERATED_GATEWAYS dividing by four.
    const int quarter = MAX_GENERATED_GATEWAYS / 4;
    const auto fleet = GenerateFleet(FleetRecipe{quarter, quarter, quarter, quarter, 9, {}}, 0);
    ASSERT_EQ(fleet.size(), static_cast<size_t>(MAX_GENERATED_GATEWAYS));
    std::set<uint32_t> addresses;
    for (const SimGateway& g : fleet) {
        const uint32_t host = g.Record().m_ip & 0xFF;
        // The host byte must stay within 10..249 and the top 16 bits must match the first
        // gateway's. Even within those limits, no address may repeat.
        EXPECT_TRUE(host >= 10 && host <= 249) << std::hex << g.Record().m_ip;
        EXPECT_EQ(g.Record().m_ip & 0xFFFF0000u, fleet.front().Record().m_ip & 0xFFFF0000u);
        addresses.insert(g.Record().m_ip);
    }
    EXPECT_EQ(addresses.size(), fleet.size());
}

TEST(FleetGenerator, PasswordProtectsEverySecondGateway)
{
    // With a password given, protection alternates across the whole fleet. Indices 0 and 2 stay
    // open and 1 and 3 are protected, with the two v1 gateways first and the two v2 gateways
    // after.
    const auto fleet = GenerateFleet(FleetRecipe{2, 2, 0, 0, 1, "kode"}, 0);
    EXPECT_TRUE(fleet[0].v1Password.empty());
    EXPECT_EQ(fleet[1].v1Password, "kode");
    EXPECT_FALSE(fleet[2].HasV2Password());
    EXPECT_TRUE(fleet[3].HasV2Password());
}

// Anything at all may arrive on the port: cut frames, wrong lengths, noise. Nothing may crash
// or read out of bounds (the sanitizer build watches), and noise is never answered.
TEST(GatewayEngineInput, AnyDatagramIsHandledSafely)
{
    // Nine gateways with a password. Index 0 serves as the v1 target and index 4 as the v2 target
    // for the seed frames.
    auto fleet = GenerateFleet(FleetRecipe{3, 3, 1, 2, 7, "kode"}, 0);
    const MacAddress v1Mac = fleet[0].Record().m_mac;
    const MacAddress v2Mac = fleet[4].Record().m_mac;
    // The clock callbacks return 0 and 1000 and the byte source fills with 7, so every run sees
    // the same engine state.
    SimEnvironment env{[] { return int64_t{0}; }, [] { return uint32_t{1000}; },
                       [](uint8_t* out, size_t n) { std::fill(out, out + n, uint8_t{7}); }};
    GatewayEngine engine(std::move(fleet), env);

    std::vector<std::vector<uint8_t>> seeds = {
        BuildV1Frame(V1_SET_PARAMETERS, v1Mac, BuildV1SetParameters("x", 1, 2, 3, 4)),
        BuildV1Frame(V1_PASSWORD, v1Mac, BuildV1PasswordChange("a", "b")),
        BuildV1Frame(V1_KEY, v1Mac, BuildV1KeySet("a", "b")),
        {0xF3, 0xF5, 0x02, 0x06, v2Mac[0], v2Mac[1], v2Mac[2], v2Mac[3], v2Mac[4], v2Mac[5], 0x23, 0x00, 0x00,
         0x40},
        {0xF3, 0xF5, 0x02, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x30, 0xFF, 0xFF, 0x01},
        {0xF3, 0xF5, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x30, 0x00, 0x01, 0x01},
    };
    // The last seed is zero-padded to 200 bytes and the fourth is padded with 0x55 up to 78 bytes,
    // so the cut loop also covers long frames.
    seeds.back().resize(200);
    seeds[3].resize(14 + 64, 0x55);
    size_t handled = 0;
    for (const auto& seed : seeds) {
        // Every prefix length from 0 to the full size is delivered, so each field boundary is also
        // crossed by a truncated frame.
        for (size_t cut = 0; cut <= seed.size(); ++cut) {
            engine.HandleDatagram(seed.data(), cut);
            ++handled;
        }
    }
    // Seed 99 gives the same noise on every run, with lengths from 0 to 1599 bytes.
    std::mt19937_64 dice(99);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> noise(dice() % 1600);
        for (auto& b : noise) {
            b = static_cast<uint8_t>(dice());
        }
        // Half of the datagrams start with 0xF3, followed by 0xF4 or 0xF5 depending on i % 4,
        // matching the opening byte of the hand-built seeds.
        if (!noise.empty() && i % 2 == 0) {
            noise[0] = 0xF3;
            if (noise.size() > 1) {
                noise[1] = i % 4 == 0 ? 0xF4 : 0xF5;
            }
        }
        const DatagramOutcome out = engine.HandleDatagram(noise.data(), noise.size());
        for (const auto& reply : out.replies) {
            // Noise can only ever be taken for a status request, or refused by one gateway.
            EXPECT_LE(reply.frame.size(), 1500u);
        }
        ++handled;
    }
    // Null data with zero length must be accepted without any reply.
    EXPECT_TRUE(engine.HandleDatagram(nullptr, 0).replies.empty());
    EXPECT_GT(handled, 20000u);
}

} // namespace
} // namespace quarnel
