/*
 * Tests the watch mode's round-by-round comparison, its notice that nothing answered, and the text
 * of each event line. A WatchRound maps an adapter and MAC pair to the gateway seen there.
 * WatchDiff::Next takes the rounds in order and returns the events each one causes, and
 * QuietRounds::Next does the same for whether anything answered. FormatWatchEvent turns one event
 * and a time stamp into a table or JSON line.
 */
#include "ScanWatch.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

using Kind = WatchEvent::Kind;

const WatchedGateway DOOR{"10.0.0.10", "Hoveddør", "PIC135-2.1"};

// Builds a round with every gateway on one adapter, so a test can write a round as just MAC and
// gateway pairs.
WatchRound Round(std::initializer_list<std::pair<const char*, WatchedGateway>> gateways,
                 const char* adapter = "eth0")
{
    WatchRound round;
    for (const auto& [mac, gateway] : gateways) {
        round[{adapter, mac}] = gateway;
    }
    return round;
}

// Rounds in order, and what each round tells.
TEST(WatchDiffTest, TellsAppearChangeAndDisappearOnce)
{
    WatchedGateway renamed = DOOR;
    renamed.description = "Bagdør";
    WatchedGateway moved = renamed;
    moved.ip = "10.0.0.11";
    moved.firmware = "PIC135-2.2";
    const WatchedGateway other{"10.0.0.20", "Lager", "TOT123-3.14"};

    struct Step
    {
        WatchRound round;
        std::vector<WatchEvent> events;
    };
    // A Changed event names only the fields that differ from the last report. One empty round
    // changes nothing, but a second one reports 00:1A gone, in the same round 00:2B appears and
    // listed after it.
    const std::vector<Step> steps = {
        {Round({{"00:1A", DOOR}}), {{Kind::Appeared, "eth0", "00:1A", DOOR, {}}}},
        {Round({{"00:1A", DOOR}}), {}},
        {Round({{"00:1A", renamed}}), {{Kind::Changed, "eth0", "00:1A", renamed, {"description"}}}},
        {Round({{"00:1A", moved}}), {{Kind::Changed, "eth0", "00:1A", moved, {"ip", "firmware"}}}},
        // One round without it is a lost reply, not a disappearance.
        {Round({}), {}},
        {Round({{"00:1A", moved}}), {}},
        {Round({}), {}},
        {Round({{"00:2B", other}}),
         {{Kind::Appeared, "eth0", "00:2B", other, {}}, {Kind::Disappeared, "eth0", "00:1A", moved, {}}}},
        // The same MAC address on another adapter is another gateway to follow.
        {[&] {
             // merge loses nothing here because the two keys differ by adapter, so only the eth1
             // entry is new.
             WatchRound both = Round({{"00:2B", other}});
             both.merge(Round({{"00:2B", other}}, "eth1"));
             return both;
         }(),
         {{Kind::Appeared, "eth1", "00:2B", other, {}}}},
    };
    WatchDiff diff;
    for (size_t i = 0; i < steps.size(); ++i) {
        // One WatchDiff serves every step, since each result depends on all the rounds before it.
        EXPECT_EQ(diff.Next(steps[i].round), steps[i].events) << "round " << i;
    }
}

// Whether each round, answered or not, tells that nothing answered.
TEST(QuietRoundsTest, TellsTheFirstRoundOfEachQuietSpell)
{
    // A notice comes for the very first round when it is unanswered, and for each unanswered round
    // that follows an answered one; later quiet rounds stay silent.
    const std::vector<bool> answered = {false, false, true, false, true, true, false, false};
    const std::vector<bool> told = {true, false, false, true, false, false, true, false};
    QuietRounds quiet;
    for (size_t i = 0; i < answered.size(); ++i) {
        EXPECT_EQ(quiet.Next(answered[i]), told[i]) << "round " << i;
    }
}

TEST(WatchDiffTest, LinesCarryTheStampAndEveryField)
{
    WatchEvent changed{Kind::Changed, "eth0", "00:1A", DOOR, {"ip", "description"}};
    // The table line separates fields with two spaces, quotes the description and lists the
    // changed fields in parentheses after ændret.
    EXPECT_EQ(FormatWatchEvent(changed, QStringLiteral("2026-12-15T02:00:00+01:00"), OutputFormat::Table),
              QStringLiteral("2026-12-15T02:00:00+01:00  ændret (ip, description)  eth0  00:1A  10.0.0.10  "
                             "\"Hoveddør\"  PIC135-2.1\n"));
    // JSON keys come out in alphabetical order with no spaces, one object per line.
    EXPECT_EQ(FormatWatchEvent(changed, QStringLiteral("T"), OutputFormat::Json),
              QStringLiteral(
                  "{\"adapter\":\"eth0\",\"changed\":[\"ip\",\"description\"],\"description\":\"Hoveddør\","
                  "\"event\":\"changed\",\"firmware\":\"PIC135-2.1\",\"ip\":\"10.0.0.10\",\"mac\":\"00:1A\","
                  "\"time\":\"T\"}\n"));
    const WatchEvent gone{Kind::Disappeared, "eth0", "00:1A", DOOR, {}};
    EXPECT_TRUE(FormatWatchEvent(gone, QStringLiteral("T"), OutputFormat::Json)
                    .contains("\"event\":\"disappeared\""));
    // A Disappeared event has no changed key at all.
    EXPECT_FALSE(FormatWatchEvent(gone, QStringLiteral("T"), OutputFormat::Json).contains("changed"));
}

} // namespace
} // namespace quarnel
