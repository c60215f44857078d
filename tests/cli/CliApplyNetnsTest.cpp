// quarnel-cli apply against the simulator in the private test network: a site exported, edited
// and applied over a lossy link. The CTest entry starts the gateway side; QUARNEL_CLI names the
// program under test.
#include "support/SimulatorLog.h"
#include "CliProcess.h"

#include <gtest/gtest.h>
#include <map>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

namespace quarnel::test {
namespace {

// Every second generated gateway has it (the simulator's --password).
const QString PASSWORD = QStringLiteral("Hemmelig7");

bool WriteFile(const QString& path, const QString& text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.setPermissions(permissions)) {
        return false;
    }
    return file.write(text.toUtf8()) > 0;
}

// The simulator's log: per gateway, each description a parameter set applied, in order; and
// how many replies it dropped.
struct AppliedLog
{
    std::map<QString, QStringList> descriptions;
    std::map<QString, QList<bool>> dhcp; // v2 parameter sets only
    int dropped = 0;
    int sets = 0;
    int searches = 0; // v2 status requests received
};

AppliedLog ReadAppliedLog(const QString& path)
{
    AppliedLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return log;
    }
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record["dropped"].toBool()) {
            ++log.dropped;
        }
        const QString command = record["command"].toString();
        if (record["dir"] == "in" && command.endsWith("SET_PARAMETERS")) {
            ++log.sets;
        }
        if (record["dir"] == "in" && command == "V2_REQUEST" && record["request"] == "status") {
            ++log.searches;
        }
        const QJsonObject applied = record["applied"].toObject();
        if (record["dir"] != "in" || !applied.contains("description")) {
            continue;
        }
        const QString mac = record["mac"].toString();
        log.descriptions[mac] << applied["description"].toString();
        if (applied.contains("dhcp")) {
            log.dhcp[mac] << applied["dhcp"].toBool();
        }
    }
    return log;
}

// The site exported by scan, every description edited, and a code file with the password for each
// gateway: what an installer hands to apply.
struct SitePlan
{
    QString plan;
    QString codes;
    std::map<QString, QString> descriptions; // MAC text: the planned description
};

void ExportEditedPlan(const QStringList& search, int gateways, SitePlan& site)
{
    const QString dir = qEnvironmentVariable("QUARNEL_NETNS_DIR");
    const CliRun exported =
        RunCli(QStringList{"scan", "--format", "csv", "--csv-separator", ";"} + search, 30000);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QStringList lines = exported.out.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), gateways + 1);
    const QStringList header = lines[0].split(';');
    const qsizetype macColumn = header.indexOf("MAC adresse");
    const qsizetype descriptionColumn = header.indexOf("Beskrivelse");
    ASSERT_GE(macColumn, 0);
    QString codes = QStringLiteral("# adgangskoder\n");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList cells = lines[i].split(';');
        ASSERT_EQ(cells.size(), header.size()) << lines[i].toStdString();
        const QString mac = cells[macColumn];
        cells[descriptionColumn] = QStringLiteral("Døren %1").arg(mac.right(5));
        site.descriptions[mac] = cells[descriptionColumn];
        lines[i] = cells.join(';');
        codes += mac + QLatin1Char(' ') + PASSWORD + QLatin1Char('\n');
    }
    site.plan = dir + "/site.csv";
    site.codes = dir + "/codes.txt";
    ASSERT_TRUE(
        WriteFile(site.plan, lines.join("\r\n") + "\r\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteFile(site.codes, codes, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// Gateway side: quarnel-gatewaysim --v2 50 --password Hemmelig7 --loss 0.2 --seed 11
//   --log $QUARNEL_NETNS_DIR/sim.log (v2 only: a v1 gateway's lost answer costs 3 s, and v1 is
//   covered by the set tests)
// An installer exports the site, gives every gateway a new description and applies the plan.
// A fifth of all replies are lost; the retries (each unanswered session request or parameter set
// is sent again up to 5 times, so about 1 gateway in 5000 stays unanswered) get every row done,
// and the simulator's log shows each gateway took the new description and nothing else: retried sets carry the same data, the
// DHCP gateways stay on DHCP although the plan holds their current address, and the access code
// appears nowhere.
TEST(CliApplyNetns, ApplyCommissionsFiftyGatewaysOverALossyLink)
{
    const QStringList search{"--repeat", "8", "--wait", "500"};
    const CliRun before = RunCli(QStringList{"scan", "--format", "json"} + search, 30000);
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    std::map<QString, bool> dhcpBefore;
    for (const QJsonValue& gateway : QJsonDocument::fromJson(before.out.toUtf8()).object()["gateways"].toArray()) {
        const QJsonObject record = gateway["record"].toObject();
        if (record.contains("dhcp")) {
            dhcpBefore[record["mac"].toString()] = record["dhcp"].toBool();
        }
    }
    ASSERT_EQ(dhcpBefore.size(), 50u);

    SitePlan site;
    ASSERT_NO_FATAL_FAILURE(ExportEditedPlan(search, 50, site));
    const QString& plan = site.plan;
    const QString& codeFile = site.codes;
    const std::map<QString, QString>& planned = site.descriptions;

    // A dry run checks every row and sends nothing but its searches.
    const CliRun dry = RunCli(QStringList{"apply", plan, "--dry-run", "--password-file", codeFile} + search, 30000);
    EXPECT_EQ(dry.exitCode, 0) << dry.out.toStdString() << dry.err.toStdString();
    EXPECT_TRUE(dry.out.endsWith("50 klar, 0 afvist, 0 ugyldige, 0 uden svar\n")) << dry.out.toStdString();
    EXPECT_EQ(ReadAppliedLog(SimulatorLogPath()).sets, 0);

    const CliRun run = RunCli(QStringList{"apply", plan, "--password-file", codeFile, "--retries", "5",
                                          "--format", "json"} + search,
                              120000);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(summary["done"].toInt(), 50) << run.out.toStdString();

    const AppliedLog log = ReadAppliedLog(SimulatorLogPath());
    EXPECT_GT(log.dropped, 0);
    EXPECT_GE(log.sets, 50);
    ASSERT_EQ(log.descriptions.size(), 50u);
    for (const auto& [mac, description] : planned) {
        const QStringList applied = log.descriptions.count(mac) ? log.descriptions.at(mac) : QStringList{};
        EXPECT_EQ(QSet<QString>(applied.begin(), applied.end()), QSet<QString>{description}) << mac.toStdString();
        if (dhcpBefore.count(mac)) {
            for (const bool dhcp : log.dhcp.count(mac) ? log.dhcp.at(mac) : QList<bool>{}) {
                EXPECT_EQ(dhcp, dhcpBefore.at(mac)) << mac.toStdString();
            }
        }
    }

    for (const CliRun* output : {&dry, &run}) {
        EXPECT_FALSE(output->out.contains(PASSWORD) || output->err.contains(PASSWORD));
    }
    QFile simLog(SimulatorLogPath());
    ASSERT_TRUE(simLog.open(QIODevice::ReadOnly));
    EXPECT_FALSE(simLog.readAll().contains(PASSWORD.toUtf8()));
}

// Gateway side: quarnel-gatewaysim --v2 40 --password Hemmelig7 --loss 0.2 --seed 2
//   --log $QUARNEL_NETNS_DIR/sim.log
// apply searches without --repeat here (the adapter's search and its own): at a fifth of the
// replies lost, those miss three of the forty gateways with this seed, and --retries 3 must search
// again for them before any row reads "intet svar".
TEST(CliApplyNetns, ApplySearchesAgainForTheGatewaysTheFirstSearchMissed)
{
    SitePlan site;
    ASSERT_NO_FATAL_FAILURE(ExportEditedPlan({"--repeat", "8", "--wait", "500"}, 40, site));
    const int searchesBefore = ReadAppliedLog(SimulatorLogPath()).searches;
    const CliRun run = RunCli({"apply", site.plan, "--password-file", site.codes, "--retries", "3", "--wait",
                               "1000", "--format", "json"},
                              120000);
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(summary["done"].toInt(), 40) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(summary["noAnswer"].toInt(), 0);
    EXPECT_EQ(run.exitCode, 0);
    const AppliedLog log = ReadAppliedLog(SimulatorLogPath());
    EXPECT_GT(log.dropped, 0);
    EXPECT_EQ(log.descriptions.size(), 40u);
    // The case is the one it is meant to be: apply's own two searches missed some gateway.
    EXPECT_GE(log.searches - searchesBefore, 3);
}

} // namespace
} // namespace quarnel::test
