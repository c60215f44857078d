/*
 * Exercises RunPlan, which applies a parsed plan row by row through the PlanSeams callbacks find,
 * validate and apply. It also covers the text, totals, JSON and exit-code formatters that read
 * RunPlan's PlanRowResult list. The fixture wires the seams to an in-memory map of found gateways
 * and records every change handed to apply. A last test drives SearchPlannedGateways, which calls
 * a search callback in rounds and collects the records it returns.
 */
#include "plan/PlanRunner.h"

#include "device/GatewayRecordV2.h"

#include <gtest/gtest.h>
#include <map>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <string>

namespace quarnel {
namespace {

// Five gateways found by the search; the plan names a fifth that did not answer and has one
// malformed row. The fake executor refuses one gateway and loses the answer of another.
class PlanRun : public ::testing::Test
{
protected:
    PlanRun()
    {
        // The MACs end in bytes 1 to 5, and the apply seam below picks its outcome by that last
        // byte.
        for (uint8_t last = 1; last <= 5; ++last) {
            auto record = std::make_unique<GatewayRecordV2>();
            record->m_type = 3;
            record->m_mac = {0x00, 0x11, 0x22, 0x33, 0x44, last};
            record->m_description = "gammel";
            record->m_port = 7211;
            m_found[record->m_mac] = std::move(record);
        }
        m_seams.find = [this](const MacAddress& mac) -> const GatewayRecord* {
            const auto it = m_found.find(mac);
            return it == m_found.end() ? nullptr : it->second.get();
        };
        m_seams.validate = [](const GatewayRecord&, const GatewayChange& change) {
            // Only a Port cell of exactly "80" fails validation, so row 04 turns invalid after its
            // gateway is found.
            return change.port == QStringLiteral("80") ? QStringList{"Port skal være fra 1024 til 65535"} : QStringList{};
        };
        m_seams.apply = [this](const GatewayRecord& current, const GatewayChange& change) {
            m_sent.push_back(change);
            switch (current.m_mac[5]) {
            case 2:
                return ConfigResult{ConfigOutcome::Refused, {"Opsætning kunne ikke ændres. Indtast korrekt adgangskode"}};
            case 3:
                return ConfigResult{ConfigOutcome::NoAnswer, {"Ingen forbindelse: Ingen svar.\r\n\r\nTjek firewallen."}};
            // Only gateway 1 reaches this branch. Row 04 is stopped by validation, and row 05 asks
            // for nothing, so neither is sent.
            default: // done after a lost reply
                return ConfigResult{ConfigOutcome::Done, {"Ingen svar fra Gateway"}};
            }
        };
    }

    static Plan TestPlan()
    {
        return ReadPlan("MAC adresse,Beskrivelse,Port\n"
                        "00:11:22:33:44:01,ny 1,\n"
                        "00:11:22:33:44:02,ny 2,\n"
                        "zz,ny,\n"
                        "00:11:22:33:44:03,ny 3,\n"
                        "00:11:22:33:44:04,gammel,80\n"
                        "00:11:22:33:44:09,ny 9,\n"
                        "00:11:22:33:44:05,gammel,7211\n");
    }

    std::map<MacAddress, std::unique_ptr<GatewayRecord>> m_found;
    PlanSeams m_seams;
    std::vector<GatewayChange> m_sent;
};

TEST_F(PlanRun, AFailingRowDoesNotStopTheOthers)
{
    QStringList heard;
    const auto results = RunPlan(TestPlan(), m_seams, [&](const PlanRowResult& row) { heard << row.macText; });
    // There is one result per plan row, malformed rows included, and the callback is called once
    // for each.
    ASSERT_EQ(results.size(), 7u);
    EXPECT_EQ(heard.size(), 7);
    QStringList summary;
    for (const PlanRowResult& result : results) {
        summary << FormatPlanRow(result, false);
    }
    // The CR LF pairs in the no-answer message collapse to one space, so each row stays on one
    // line. Row 09 fails at the search, and row 05 finds nothing to change.
    EXPECT_EQ(summary.join(QString()).toStdString(),
              "00:11:22:33:44:01  udført      Beskrivelse \"ny 1\"\n"
              "00:11:22:33:44:02  afvist      Beskrivelse \"ny 2\"; Opsætning kunne ikke ændres. Indtast korrekt adgangskode\n"
              "zz                 ugyldig     linje 4: MAC adressen 'zz' kan ikke læses\n"
              "00:11:22:33:44:03  intet svar  Beskrivelse \"ny 3\"; Ingen forbindelse: Ingen svar. Tjek firewallen.\n"
              "00:11:22:33:44:04  ugyldig     Port 80; linje 6: Port skal være fra 1024 til 65535\n"
              "00:11:22:33:44:09  intet svar  gatewayen svarede ikke på søgningen\n"
              "00:11:22:33:44:05  udført      intet at ændre\n");
    // Done counts 01 and 05, invalid counts zz and 04, and no answer counts 03 and 09.
    EXPECT_EQ(FormatPlanTotals(results, false).toStdString(), "2 udført, 1 afvist, 2 ugyldige, 2 uden svar\n");
    // Sent: the three rows that found their gateway and passed the checks, nothing else.
    ASSERT_EQ(m_sent.size(), 3u);
    EXPECT_EQ(m_sent[0].description, "ny 1");
    // An empty Port cell leaves the port unset, so only the description is sent.
    EXPECT_FALSE(m_sent[0].port);
    EXPECT_EQ(PlanExitCode(results), 3);

    const QJsonObject json = QJsonDocument::fromJson(FormatPlanJson(results, false).toUtf8()).object();
    EXPECT_EQ(json["done"].toInt(), 2);
    EXPECT_EQ(json["noAnswer"].toInt(), 2);
    EXPECT_EQ(json["exitCode"].toInt(), 3);
    const QJsonObject second = json["rows"].toArray()[1].toObject();
    EXPECT_EQ(second["outcome"].toString(), "refused");
    // The unset port is left out of the change object. Sent is true even though the gateway
    // refused, because the change reached apply.
    EXPECT_EQ(second["change"].toObject(), (QJsonObject{{"description", "ny 2"}}));
    EXPECT_TRUE(second["sent"].toBool());
    // The Done message of row 0 is absent from the text line but kept in the JSON messages array.
    EXPECT_EQ(json["rows"].toArray()[0].toObject()["messages"].toArray().size(), 1); // kept where scripts look
}

TEST_F(PlanRun, ExitCodeIsTheWorstOutcome)
{
    const auto results = [](std::initializer_list<ConfigOutcome> outcomes) {
        std::vector<PlanRowResult> rows;
        for (const ConfigOutcome outcome : outcomes) {
            rows.push_back(PlanRowResult{});
            rows.back().outcome = outcome;
        }
        return rows;
    };
    using enum ConfigOutcome;
    // In these cases, no rows or only Done give 0, and Invalid among Done gives 2. Refused
    // outranks Invalid with 1, and the case holding a NoAnswer gives 3.
    EXPECT_EQ(PlanExitCode(results({})), 0);
    EXPECT_EQ(PlanExitCode(results({Done, Done})), 0);
    EXPECT_EQ(PlanExitCode(results({Done, Invalid})), 2);
    EXPECT_EQ(PlanExitCode(results({Invalid, Refused, Done})), 1);
    EXPECT_EQ(PlanExitCode(results({Refused, NoAnswer, Invalid})), 3);
}

TEST_F(PlanRun, ADryRunChecksEveryRowAndSendsNothing)
{
    // A null apply seam makes a dry run: rows are labelled ready, nothing is marked sent, and find
    // and validate still run.
    m_seams.apply = nullptr;
    const auto results = RunPlan(TestPlan(), m_seams);
    EXPECT_EQ(FormatPlanRow(results[0], true).toStdString(), "00:11:22:33:44:01  klar        Beskrivelse \"ny 1\"\n");
    EXPECT_EQ(FormatPlanRow(results[1], true).toStdString(), "00:11:22:33:44:02  klar        Beskrivelse \"ny 2\"\n");
    EXPECT_EQ(results[4].outcome, ConfigOutcome::Invalid);
    EXPECT_FALSE(results[0].sent);
    // Ready counts 01, 02, 03 and 05, since refusals and lost answers only come from apply. Row 09
    // still has no answer because the find seam is unchanged.
    EXPECT_EQ(FormatPlanTotals(results, true).toStdString(), "4 klar, 0 afvist, 2 ugyldige, 1 uden svar\n");
    // The unfound gateway 09 alone keeps the exit code at 3 without anything being sent.
    EXPECT_EQ(PlanExitCode(results), 3);
}

// The searches before a plan runs: a gateway the first search missed is searched for again, up to
// the retry count, and only while some planned gateway is missing. Gateways are named by the last
// byte of their MAC address; the plan is for 1, 2 and 3 (row "zz" names none).
TEST(PlanSearch, SearchesAgainForThePlannedGatewaysStillMissing)
{
    struct Case
    {
        const char* name;
        int retries;
        std::vector<std::set<uint8_t>> answers; // who answers each round
        std::vector<std::set<uint8_t>> asked;   // the missing ones each round was called with
        std::set<uint8_t> found;
    };
    // Round 0 is asked for all three planned gateways, and each later round only for those still
    // missing. With 2 retries and gateway 3 silent, the callback runs 1 + 2 = 3 times. Gateway 7
    // is unplanned yet kept in the result, and its absence never causes another round.
    const Case cases[] = {
        {"all answer the first search", 3, {{1, 2, 3, 7}}, {{1, 2, 3}}, {1, 2, 3, 7}},
        {"two missed, found in later rounds", 3, {{1, 7}, {2}, {3}}, {{1, 2, 3}, {2, 3}, {3}}, {1, 2, 3, 7}},
        {"a planned gateway that never answers", 2, {{1, 2}, {1}, {}}, {{1, 2, 3}, {3}, {3}}, {1, 2}},
        {"no retries: the first search decides", 0, {{1}}, {{1, 2, 3}}, {1}},
        {"an unplanned gateway missing calls for no search", 3, {{1, 2, 3}}, {{1, 2, 3}}, {1, 2, 3}},
    };
    const Plan plan = ReadPlan("MAC adresse,Beskrivelse\n"
                               "00:11:22:33:44:01,a\n"
                               "zz,b\n"
                               "00:11:22:33:44:02,c\n"
                               "00:11:22:33:44:03,d\n");
    const auto mac = [](uint8_t last) { return MacAddress{0x00, 0x11, 0x22, 0x33, 0x44, last}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::set<uint8_t>> asked;
        const auto found =
            SearchPlannedGateways(plan, c.retries, [&](const std::set<MacAddress>& missing, int round) {
                // The round index equals the number of calls made before this one, starting at 0.
                EXPECT_EQ(round, static_cast<int>(asked.size()));
                std::set<uint8_t> missingLast;
                for (const MacAddress& m : missing) {
                    missingLast.insert(m[5]);
                }
                asked.push_back(missingLast);
                std::vector<std::unique_ptr<GatewayRecord>> records;
                // Rounds past the scripted answers return no records, as if nobody answered.
                if (asked.size() <= c.answers.size()) {
                    for (const uint8_t last : c.answers[asked.size() - 1]) {
                        auto record = std::make_unique<GatewayRecordV2>();
                        record->m_mac = mac(last);
                        record->m_description = "runde " + std::to_string(round);
                        records.push_back(std::move(record));
                    }
                }
                return records;
            });
        EXPECT_EQ(asked, c.asked);
        std::set<uint8_t> foundLast;
        for (const auto& record : found) {
            foundLast.insert(record->m_mac[5]);
        }
        // The found set collects records from all rounds, not just the last.
        EXPECT_EQ(foundLast, c.found);
    }
}

} // namespace
} // namespace quarnel
