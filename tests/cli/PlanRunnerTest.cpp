#include "device/ComServerVer2.h"
#include "plan/PlanRunner.h"

#include <gtest/gtest.h>
#include <map>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quarnel {
namespace {

// Five gateways found by the search; the plan names a fifth that did not answer and has one
// malformed row. The fake executor refuses one gateway and loses the answer of another.
class PlanRun : public ::testing::Test
{
protected:
    PlanRun()
    {
        for (uint8_t last = 1; last <= 5; ++last) {
            auto record = std::make_unique<ComServerVer2>();
            record->m_type = 3;
            record->m_mac = {0x00, 0x11, 0x22, 0x33, 0x44, last};
            record->m_description = "gammel";
            record->m_port = 7211;
            m_found[record->m_mac] = std::move(record);
        }
        m_seams.find = [this](const MacAddress& mac) -> const ComServerVer1* {
            const auto it = m_found.find(mac);
            return it == m_found.end() ? nullptr : it->second.get();
        };
        m_seams.validate = [](const ComServerVer1&, const GatewayChange& change) {
            return change.port == QStringLiteral("80") ? QStringList{"Port skal være fra 1024 til 65535"} : QStringList{};
        };
        m_seams.apply = [this](const ComServerVer1& current, const GatewayChange& change) {
            m_sent.push_back(change);
            switch (current.m_mac[5]) {
            case 2:
                return ConfigResult{ConfigOutcome::Refused, {"Opsætning kunne ikke ændres. Indtast korrekt adgangskode"}};
            case 3:
                return ConfigResult{ConfigOutcome::NoAnswer, {"Ingen forbindelse: Ingen svar.\r\n\r\nTjek firewallen."}};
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

    std::map<MacAddress, std::unique_ptr<ComServerVer1>> m_found;
    PlanSeams m_seams;
    std::vector<GatewayChange> m_sent;
};

TEST_F(PlanRun, AFailingRowDoesNotStopTheOthers)
{
    QStringList heard;
    const auto results = RunPlan(TestPlan(), m_seams, [&](const PlanRowResult& row) { heard << row.macText; });
    ASSERT_EQ(results.size(), 7u);
    EXPECT_EQ(heard.size(), 7);
    QStringList summary;
    for (const PlanRowResult& result : results) {
        summary << FormatPlanRow(result, false);
    }
    EXPECT_EQ(summary.join(QString()).toStdString(),
              "00:11:22:33:44:01  udført      Beskrivelse \"ny 1\"\n"
              "00:11:22:33:44:02  afvist      Beskrivelse \"ny 2\"; Opsætning kunne ikke ændres. Indtast korrekt adgangskode\n"
              "zz                 ugyldig     linje 4: MAC adressen 'zz' kan ikke læses\n"
              "00:11:22:33:44:03  intet svar  Beskrivelse \"ny 3\"; Ingen forbindelse: Ingen svar. Tjek firewallen.\n"
              "00:11:22:33:44:04  ugyldig     Port 80; linje 6: Port skal være fra 1024 til 65535\n"
              "00:11:22:33:44:09  intet svar  gatewayen svarede ikke på søgningen\n"
              "00:11:22:33:44:05  udført      intet at ændre\n");
    EXPECT_EQ(FormatPlanTotals(results, false).toStdString(), "2 udført, 1 afvist, 2 ugyldige, 2 uden svar\n");
    // Sent: the three rows that found their gateway and passed the checks, nothing else.
    ASSERT_EQ(m_sent.size(), 3u);
    EXPECT_EQ(m_sent[0].description, "ny 1");
    EXPECT_FALSE(m_sent[0].port);
    EXPECT_EQ(PlanExitCode(results), 3);

    const QJsonObject json = QJsonDocument::fromJson(FormatPlanJson(results, false).toUtf8()).object();
    EXPECT_EQ(json["done"].toInt(), 2);
    EXPECT_EQ(json["noAnswer"].toInt(), 2);
    EXPECT_EQ(json["exitCode"].toInt(), 3);
    const QJsonObject second = json["rows"].toArray()[1].toObject();
    EXPECT_EQ(second["outcome"].toString(), "refused");
    EXPECT_EQ(second["change"].toObject(), (QJsonObject{{"description", "ny 2"}}));
    EXPECT_TRUE(second["sent"].toBool());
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
    EXPECT_EQ(PlanExitCode(results({})), 0);
    EXPECT_EQ(PlanExitCode(results({Done, Done})), 0);
    EXPECT_EQ(PlanExitCode(results({Done, Invalid})), 2);
    EXPECT_EQ(PlanExitCode(results({Invalid, Refused, Done})), 1);
    EXPECT_EQ(PlanExitCode(results({Refused, NoAnswer, Invalid})), 3);
}

TEST_F(PlanRun, ADryRunChecksEveryRowAndSendsNothing)
{
    m_seams.apply = nullptr;
    const auto results = RunPlan(TestPlan(), m_seams);
    EXPECT_EQ(FormatPlanRow(results[0], true).toStdString(), "00:11:22:33:44:01  klar        Beskrivelse \"ny 1\"\n");
    EXPECT_EQ(FormatPlanRow(results[1], true).toStdString(), "00:11:22:33:44:02  klar        Beskrivelse \"ny 2\"\n");
    EXPECT_EQ(results[4].outcome, ConfigOutcome::Invalid);
    EXPECT_FALSE(results[0].sent);
    EXPECT_EQ(FormatPlanTotals(results, true).toStdString(), "4 klar, 0 afvist, 2 ugyldige, 1 uden svar\n");
    EXPECT_EQ(PlanExitCode(results), 3);
}

} // namespace
} // namespace quarnel
