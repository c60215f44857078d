/*
 * Builds a repeatable simulated fleet from a recipe. One Dice, seeded from the recipe, makes every
 * random choice: first the site, then each gateway in turn. Gateways are made in a fixed order
 * (the v1, v2, pt44 and rq13 counts) under one running index, and that index fixes each MAC and
 * IP. FillCommon sets the fields both generations share before MakeV1 or MakeV2 adds its own. Each
 * draw advances the same engine, so adding, removing or reordering a Below call changes every
 * later gateway for the same seed.
 */
#include "gatewaysim/FleetGenerator.h"

#include "device/Cp1252.h"
#include "device/ParameterElements.h"
#include "protocol/PasswordHash.h"

#include <cstdio>
#include <random>

namespace quarnel {
namespace {

// Places where installers put gateways; UTF-8 here, Windows-1252 on the wire.
constexpr const char* kPlaces[] = {
    "Hoveddør", "Kælder",    "Lager",     "Værksted",         "Kontor 2. sal",  "Bagindgang",
    "Port øst", "Garderobe", "Køkken",    "Mødelokale",       "Trappeopgang B", "Cykelkælder",
    "Gård syd", "Reception", "Serverrum", "Personaleindgang", "Læsserampe",     "Tagterrasse",
};
constexpr size_t kPlaceCount = sizeof kPlaces / sizeof kPlaces[0];

// Every draw comes from the 64-bit Mersenne Twister, whose output the standard fixes, so the
// sequence is the same everywhere. Below needs n above zero, because modulo by zero is undefined.
class Dice final
{
public:
    explicit Dice(uint64_t seed) : m_engine(seed) {}
    // mt19937_64's output is fixed by the standard; the distributions are not, so plain modulo.
    uint64_t Below(uint64_t n) { return m_engine() % n; }
    uint64_t Next() { return m_engine(); }

private:
    std::mt19937_64 m_engine;
};

struct Site
{
    uint8_t octet;    // second octet of the 10.x.0.0/16 the fleet lives in
    uint32_t macBase; // MAC bytes 2-5 of the first gateway
};

// Draws the place, then whether to add a number, then maybe the number (1 to 9), then the uptime,
// always in that order.
void FillCommon(SimGateway& gateway, int index, const Site& site, Dice& dice, int64_t nowMs)
{
    GatewayRecord& r = gateway.Record();
    // Bytes 2-5 step by an odd constant: distinct for every index, so the tool's device keys
    // never collide. 02:51 is a locally administered prefix that no maker owns.
    const uint32_t low = site.macBase + static_cast<uint32_t>(index) * 0x9E3779B1u;
    r.m_mac = {0x02,
               0x51,
               static_cast<uint8_t>(low >> 24),
               static_cast<uint8_t>(low >> 16),
               static_cast<uint8_t>(low >> 8),
               static_cast<uint8_t>(low)};
    // The network is 10.<octet>.0.0 and the default gateway is always 10.<octet>.0.1. For example,
    // index 250 gives third octet 250 / 240 = 1 and host 10 + 250 % 240 = 20, so 10.<octet>.1.20.
    // Hosts start at .10, so none of them is ever .1.
    const uint32_t network = 10u << 24 | static_cast<uint32_t>(site.octet) << 16;
    // Hosts .10 to .249 of each /24 in turn: the whole /16 holds MAX_GENERATED_GATEWAYS.
    r.m_ip = network | static_cast<uint32_t>(index / HOSTS_PER_SUBNET) << 8 |
             static_cast<uint32_t>(10 + index % HOSTS_PER_SUBNET);
    r.m_netmask = 0xFFFF0000u;
    r.m_gateway = network | 1;
    r.m_port = 7211;
    std::string description = kPlaces[dice.Below(kPlaceCount)];
    if (dice.Below(2) == 0) {
        description += " " + std::to_string(1 + dice.Below(9));
    }
    r.m_description = Utf8ToCp1252(description);
    // The uptime is below 90 days in seconds (7,776,000), and nowMs is the moment at which it
    // holds.
    gateway.SetUptime(static_cast<uint32_t>(dice.Below(90u * 86400u)), nowMs);
}

// Type 2 reports product code TOT and every other type reports PIC. About half get a 16-letter
// key, and encryption is on exactly when a key exists. Even indices accept login answers.
SimGateway MakeV1(int index, uint8_t type, uint16_t pid, const Site& site, Dice& dice, int64_t nowMs)
{
    SimGateway gateway = SimGateway::MakeV1();
    FillCommon(gateway, index, site, dice, nowMs);
    GatewayRecord& r = gateway.Record();
    r.m_type = type;
    r.m_productCode = type == 2 ? "TOT" : "PIC";
    r.m_pid = pid;
    r.m_swMajor = 3;
    r.m_swMinor = static_cast<uint8_t>(0x10 + dice.Below(8));
    r.m_revYear = 0x2003;
    r.m_revMonth = 0x01;
    r.m_revDay = 0x22;
    if (dice.Below(2) == 0) {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < 16; ++i) {
            gateway.v1Key.push_back(kLetters[dice.Below(52)]);
        }
    }
    r.m_encryption = !gateway.v1Key.empty();
    gateway.v1LoginAnswersAccepted = index % 2 == 0;
    return gateway;
}

// Odd indices get static IP and DNS settings copied from the current ones. Variants 3 and 4 add
// module data with kind 2; the rest keep kind 1, which means no module. About half get an ID
// number from 1 to 0xFFFE; 0 means none.
SimGateway MakeV2(int index, uint16_t pid, int variant, const Site& site, Dice& dice, int64_t nowMs)
{
    SimGateway gateway = SimGateway::MakeV2();
    FillCommon(gateway, index, site, dice, nowMs);
    GatewayRecordV2& r = gateway.V2();
    r.m_type = 3;
    r.m_productCode = "PIC";
    r.m_pid = pid;
    r.m_swMajor = 2;
    r.m_swMinor = static_cast<uint8_t>(dice.Below(4));
    r.m_revYear = 0x2017;
    r.m_revMonth = 0x04;
    r.m_revDay = 0x24;
    char hostname[16];
    // The prefix and six hex digits make 11 characters, so the 16-byte buffer always fits.
    std::snprintf(hostname, sizeof hostname, "RQ58-%02X%02X%02X", r.m_mac[3], r.m_mac[4], r.m_mac[5]);
    r.m_hostname = hostname;
    r.m_regKind = REG_HOSTNAME;
    if (index % 2 == 1) {
        r.m_netFlags = FLAG_STATIC_IP | FLAG_STATIC_DNS;
        r.m_staticIp = r.m_ip;
        r.m_staticNetmask = r.m_netmask;
        r.m_staticGateway = r.m_gateway;
        r.m_dns1 = r.m_gateway;
        r.m_dns2 = 0;
    }
    r.m_currentDns1 = r.m_gateway;
    r.m_status13 = 60;
    r.m_status15 = static_cast<uint32_t>(1493973000u + dice.Below(1000000));
    r.m_moduleKind = 1;
    if (variant == 3 || variant == 4) {
        r.m_moduleKind = 2;
        r.m_moduleCode = "PIC";
        r.m_modulePid = 0x0135;
        r.m_moduleVersion = 0x0200;
        r.m_moduleYear = 0x2017;
        r.m_moduleMonth = 0x03;
        r.m_moduleDay = 0x06;
    }
    for (uint64_t& counter : r.m_counters) {
        counter = dice.Below(1000000);
    }
    r.m_variant = variant;
    r.m_idNumber = dice.Below(2) == 0 ? static_cast<uint16_t>(1 + dice.Below(0xFFFE)) : 0;
    return gateway;
}

} // namespace

std::vector<SimGateway> GenerateFleet(const FleetRecipe& recipe, int64_t nowMs)
{
    Dice dice(recipe.seed);
    // The site is drawn before any gateway: an octet from 1 to 250 and a MAC base from one full
    // draw.
    Site site{static_cast<uint8_t>(1 + dice.Below(250)), static_cast<uint32_t>(dice.Next())};
    std::vector<SimGateway> fleet;
    int index = 0;
    for (int i = 0; i < recipe.v1; ++i, ++index) {
        fleet.push_back(MakeV1(index, 2, 123, site, dice, nowMs));
    }
    static constexpr int kV2Variants[] = {0, 1, 2, 3};
    for (int i = 0; i < recipe.v2; ++i, ++index) {
        // Variants cycle 0, 1, 2, 3 by position among the v2 gateways, not by fleet index.
        fleet.push_back(MakeV2(index, 135, kV2Variants[i % 4], site, dice, nowMs));
    }
    for (int i = 0; i < recipe.pt44; ++i, ++index) {
        fleet.push_back(MakeV2(index, 135, 4, site, dice, nowMs));
    }
    for (int i = 0; i < recipe.rq13; ++i, ++index) {
        // Even positions become v1 type 3 and odd positions v2 variant 0; both use product number
        // 136.
        fleet.push_back(i % 2 == 0 ? MakeV1(index, 3, 136, site, dice, nowMs)
                                   : MakeV2(index, 136, 0, site, dice, nowMs));
    }
    if (!recipe.password.empty()) {
        std::array<uint8_t, 20> hash{};
        PasswordHash(recipe.password.data(), recipe.password.size(), hash.data());
        // Indices 1, 3, 5 and so on, whatever their kind. v2 gateways store only the 20-byte hash;
        // v1 gateways keep the text, cut to 31 bytes.
        for (size_t i = 1; i < fleet.size(); i += 2) {
            if (fleet[i].IsV2()) {
                fleet[i].SetV2Password(hash);
            } else {
                fleet[i].v1Password = recipe.password.substr(0, 31);
            }
        }
    }
    return fleet;
}

} // namespace quarnel
