// quarnel-cli against the simulator in the private test network. The CTest entry starts the
// gateway side; QUARNEL_CLI names the program under test. The program searches wherever it is
// started, as installers need it to, so these tests are what keeps its broadcasts in the private
// network: the test program refuses to start anywhere else, and so does every run of the CLI.
#include "CliProcess.h"
#include "support/SimulatorLog.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <vector>

namespace quarnel::test {
namespace {

// Gateway side: quarnel-gatewaysim --fleet tests/discovery/data/mixed-fleet.json
TEST(CliNetns, ScanListsEveryGatewayOfTheFleet)
{
    const CliRun table = RunCli({"scan", "--wait", "1000"});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    const QStringList lines = table.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << table.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Type  "));
    EXPECT_TRUE(lines[1].startsWith("RQ58 v1 ") && lines[1].contains(QString::fromUtf8("Hoveddør")));

    const CliRun json = RunCli({"scan", "--wait", "1000", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonArray gateways = QJsonDocument::fromJson(json.out.toUtf8()).object()["gateways"].toArray();
    ASSERT_EQ(gateways.size(), 5);
    QStringList types;
    for (const QJsonValue& gateway : gateways) {
        types << gateway["columns"]["Type"].toString();
    }
    EXPECT_EQ(types, (QStringList{"RQ58 v1", "RQ13", "RQ58 v2", "PT44-IP", "RQ58 v2 (med PT44)"}));
    EXPECT_EQ(gateways[2]["record"]["hostname"].toString(), "RQ58-000003");
    EXPECT_EQ(gateways[3]["columns"]["Beskrivelse"].toString(), QString::fromUtf8("Port øst"));
}

// Gateway side: quarnel-gatewaysim --silent
TEST(CliNetns, ScanWithoutAnswersEndsWithOne)
{
    const CliRun run = RunCli({"scan", "--wait", "500", "--format", "csv"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "Type,Beskrivelse,ID-nummer,Software,Revision,MAC adresse,IP adresse,Netmaske,Gateway,Port,"
              "Oppetid,Kryptering\r\n");
    EXPECT_TRUE(run.err.contains("Ingen svar fra gateway.")) << run.err.toStdString();

    const CliRun semicolons = RunCli({"scan", "--wait", "200", "--format", "csv", "--csv-separator", ";"});
    EXPECT_EQ(semicolons.out,
              "Type;Beskrivelse;ID-nummer;Software;Revision;MAC adresse;IP adresse;Netmaske;Gateway;Port;"
              "Oppetid;Kryptering\r\n");
}

// What a request from the tool's adapter `n` looks like in the simulator's log on its link.
QString RequestOnLink(int n)
{
    return qEnvironmentVariable(n == 1 ? "QUARNEL_TOOL_IP1" : "QUARNEL_TOOL_IP2") +
           QStringLiteral(":7272 on qnlg%1").arg(n);
}

// Two adapters; gateway side, bridged (one simulator serving both links):
// quarnel-gatewaysim --v1 1 --v2 2 --log $QUARNEL_NETNS_DIR/sim.log
TEST(CliNetns, ScanGoesThroughTheNamedAdapter)
{
    const CliRun byName =
        RunCli({"scan", "--wait", "800", "--adapter", qEnvironmentVariable("QUARNEL_TOOL_IF2")});
    ASSERT_EQ(byName.exitCode, 0) << byName.err.toStdString();
    EXPECT_EQ(byName.out.count('\n'), 4); // every gateway once, though each answered on both
    // Every search goes out on both links, each from its own adapter.
    const QStringList oneSearch{RequestOnLink(1), RequestOnLink(2), RequestOnLink(1), RequestOnLink(2)};
    EXPECT_EQ(ServedRequests(SimulatorLogPath()), oneSearch);

    const CliRun byAddress =
        RunCli({"scan", "--wait", "800", "--adapter", qEnvironmentVariable("QUARNEL_TOOL_IP1")});
    ASSERT_EQ(byAddress.exitCode, 0);
    EXPECT_EQ(byAddress.out.count('\n'), 4);
    EXPECT_EQ(ServedRequests(SimulatorLogPath()), oneSearch + oneSearch);

    const CliRun adapters = RunCli({"adapters"});
    ASSERT_EQ(adapters.exitCode, 0);
    EXPECT_EQ(adapters.out.count('\n'), 3);
    EXPECT_TRUE(adapters.out.contains(qEnvironmentVariable("QUARNEL_TOOL_IF2") + " (Virtuelt netkort)"));
}

// Two adapters; gateway side: a silent simulator on the first link (sim1.log), one v1 and two v2
// gateways on the second only (sim2.log).
TEST(CliNetns, ScanAdapterAllTellsWhereEachGatewayAnswered)
{
    const QString second = qEnvironmentVariable("QUARNEL_TOOL_IF2");
    const CliRun plain = RunCli({"scan", "--wait", "800"});
    EXPECT_EQ(plain.exitCode, 1); // the first adapter's list is empty
    EXPECT_TRUE(plain.err.contains("3 gateways svarede på andre netkort (se --adapter all)")) << plain.err.toStdString();

    const CliRun csv = RunCli({"scan", "--wait", "800", "--adapter", "all", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = csv.out.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << csv.out.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(",Kryptering,Netværkskort")));
    for (const QString& line : lines.mid(1)) {
        EXPECT_TRUE(line.endsWith("," + second)) << line.toStdString();
    }

    const CliRun json = RunCli({"scan", "--wait", "800", "--adapter", "all", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonArray gateways = QJsonDocument::fromJson(json.out.toUtf8()).object()["gateways"].toArray();
    ASSERT_EQ(gateways.size(), 3);
    for (const QJsonValue& gateway : gateways) {
        EXPECT_EQ(gateway["adapter"].toString(), second);
    }

    const CliRun adapters = RunCli({"adapters", "--search", "--wait", "800", "--format", "json"});
    ASSERT_EQ(adapters.exitCode, 0) << adapters.err.toStdString();
    QStringList counts;
    for (const QJsonValue& adapter : QJsonDocument::fromJson(adapters.out.toUtf8()).object()["adapters"].toArray()) {
        counts << QStringLiteral("%1=%2").arg(adapter["name"].toString()).arg(adapter["gateways"].toInt());
    }
    EXPECT_EQ(counts, (QStringList{qEnvironmentVariable("QUARNEL_TOOL_IF1") + "=0", second + "=3"}));

    // Four searches, each on both links: the simulator on each link saw its own adapter's requests.
    EXPECT_EQ(ServedRequests(SimulatorLogPath("sim1")), QStringList(8, RequestOnLink(1)));
    EXPECT_EQ(ServedRequests(SimulatorLogPath("sim2")), QStringList(8, RequestOnLink(2)));
}

// Gateway side: on link 1 a v2 gateway; on link 2 a device that answers with its MAC address and
// other values. The row shows link 1's values under link 1's name, the disagreement is said, and a
// change is refused before anything reaches the gateway.
TEST(CliNetns, SameMacWithOtherValuesOnTheOtherLinkIsNotConfigured)
{
    const QString first = qEnvironmentVariable("QUARNEL_TOOL_IF1");
    const QString second = qEnvironmentVariable("QUARNEL_TOOL_IF2");
    const QString mac = QStringLiteral("02:51:00:00:02:01");

    const CliRun json = RunCli({"scan", "--wait", "800", "--adapter", "all", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray gateways = QJsonDocument::fromJson(json.out.toUtf8()).object()["gateways"].toArray();
    ASSERT_EQ(gateways.size(), 1) << json.out.toStdString();
    EXPECT_EQ(gateways[0]["adapter"].toString(), first);
    EXPECT_EQ(gateways[0]["record"]["description"].toString(), QStringLiteral("Lager"));
    EXPECT_EQ(gateways[0]["record"]["ip"].toString(), QStringLiteral("192.0.2.20"));
    EXPECT_TRUE(json.err.contains(QStringLiteral("%1 svarer forskelligt på netkortene %2 og %3").arg(mac, first, second)))
        << json.err.toStdString();

    for (const QStringList& command :
         {QStringList{"set", mac, "--description", "Nyt navn", "--adapter", first},
          QStringList{"set", mac, "--description", "Nyt navn", "--adapter", second}}) {
        const CliRun set = RunCli(command);
        EXPECT_EQ(set.exitCode, 2) << set.out.toStdString() << set.err.toStdString();
        // In text mode a refusal is an error: it goes to stderr.
        EXPECT_TRUE(set.err.contains(QStringLiteral("svarer med forskellige værdier på netkortene")) &&
                    set.err.contains(QStringLiteral("Intet er sendt.")))
            << set.err.toStdString();
    }
    // Only the searches reached either side: nothing was addressed to the gateway.
    for (const QString& log : {SimulatorLogPath("sim1"), SimulatorLogPath("sim2")}) {
        const QList<QJsonObject> requests = RequestRecords(log);
        EXPECT_FALSE(requests.isEmpty()) << log.toStdString();
        for (const QJsonObject& request : requests) {
            EXPECT_NE(request["mac"].toString().compare(mac, Qt::CaseInsensitive), 0)
                << QJsonDocument(request).toJson().toStdString();
        }
    }
}

// As an ordinary user (setpriv); gateway side: quarnel-gatewaysim --v1 2500 --v2 2500. Whatever
// buffer the system grants, every gateway of the burst is listed or counted as lost, and a loss
// is said on standard error.
TEST(CliNetns, OrdinaryUserScanAccountsForEveryReply)
{
    const CliRun run = RunCli({"scan", "--wait", "3000", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const qsizetype listed = root["gateways"].toArray().size();
    const qint64 lost = root["lostReplies"].toInteger(-1);
    EXPECT_GT(root["receiveBufferBytes"].toInteger(), 0);
    EXPECT_EQ(listed + lost, 5000) << listed << " listed, " << lost << " lost";
    EXPECT_EQ(lost > 0, run.err.contains(QStringLiteral("%1 svar gik tabt").arg(lost))) << run.err.toStdString();
}

// The MACs whose replies the simulator logged as sent (not eaten by --loss), one list per search:
// every search is a v2 and a v1 request, each answered by its generation.
std::vector<QStringList> DeliveredPerSearch(const QString& logPath, int* dropped)
{
    std::vector<QStringList> searches;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return searches;
    }
    int requests = 0;
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record["dir"] == "in" && requests++ % 2 == 0) {
            searches.emplace_back();
        } else if (record["dir"] == "out" && !searches.empty()) {
            if (record["dropped"].toBool()) {
                ++*dropped;
            } else {
                searches.back() << record["gateway"].toString();
            }
        }
    }
    return searches;
}

// Gateway side: quarnel-gatewaysim --v1 8 --v2 16 --loss 0.5 --seed 7 --log $QUARNEL_NETNS_DIR/sim.log
TEST(CliNetns, RepeatedScanMergesTheRepliesOfALossyNetwork)
{
    const CliRun run = RunCli({"scan", "--repeat", "5", "--wait", "800", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList listed;
    for (const QJsonValue& gateway : QJsonDocument::fromJson(run.out.toUtf8()).object()["gateways"].toArray()) {
        listed << gateway["columns"]["MAC adresse"].toString();
    }

    // The simulator's log is the witness: five searches went out, replies were lost, and every
    // gateway that got a reply through in any of them is listed exactly once.
    int dropped = 0;
    const std::vector<QStringList> searches = DeliveredPerSearch(SimulatorLogPath(), &dropped);
    ASSERT_EQ(searches.size(), 5u);
    EXPECT_GT(dropped, 0);
    QStringList delivered;
    for (const QStringList& search : searches) {
        delivered << search;
    }
    delivered.removeDuplicates();
    delivered.sort();
    const qsizetype listedCount = listed.size();
    listed.removeDuplicates();
    EXPECT_EQ(listed.size(), listedCount) << "a gateway is listed twice";
    listed.sort();
    EXPECT_EQ(listed.join(' ').toStdString(), delivered.join(' ').toStdString());
    EXPECT_GT(listed.size(), searches.front().size()) << "the later searches found nobody new";
}

// No gateway side.
TEST(CliNetns, AdapterOrUsageErrorEndsWithTwo)
{
    const CliRun unknown = RunCli({"scan", "--adapter", "203.0.113.9"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("203.0.113.9"));
    EXPECT_TRUE(unknown.out.isEmpty());

    const CliRun usage = RunCli({"scan", "--format", "yaml"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains("yaml"));
    EXPECT_LE(usage.err.count('\n'), 2) << usage.err.toStdString(); // the error, not the whole help
}

} // namespace
} // namespace quarnel::test
