// quarnel-cli set, password and key against the simulator in the private test network. The
// CTest entries start the gateway side with tests/cli/data/config-fleet.json (two v1 gateways and
// two v2 gateways, one of each protected). Secrets reach the program only through files and
// standard input, and must not come back in its output or in the simulator's log.
#include "CliProcess.h"
#include "support/SimulatorLog.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace quarnel::test {
namespace {

const QString kV1Open = "02:51:00:00:01:01";
const QString kV1Protected = "02:51:00:00:01:02";
const QString kV2Open = "02:51:00:00:02:01";
const QString kV2Protected = "02:51:00:00:02:02";
const QByteArray kV1Password = "v1-Hemmelig";
const QByteArray kV2Password = "v2-Hemmelig";

// One field of an object inside an object.
QJsonValue At(const QJsonObject& object, const char* outer, const char* inner)
{
    return object[QLatin1String(outer)].toObject()[QLatin1String(inner)];
}

class CliConfig : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!InHarnessNamespace(&why)) {
            GTEST_SKIP() << "outside the private test network: " << why;
        }
    }

    CliRun Run(const QStringList& arguments, const QByteArray& input = {})
    {
        // What anyone could read in the process list.
        for (const QString& argument : arguments) {
            EXPECT_FALSE(argument.contains("Hemmelig")) << argument.toStdString();
        }
        const CliRun run = RunCli(arguments, 30000, input);
        EXPECT_FALSE(run.out.contains("Hemmelig") || run.err.contains("Hemmelig")) << run.out.toStdString();
        return run;
    }

    QString SecretFile(const char* name, const QByteArray& secret, QFile::Permissions extra = {})
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(secret + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | extra);
        return path;
    }

    // The simulator's log lines of requests to one gateway, as JSON objects.
    static std::vector<QJsonObject> Requests(const QString& mac, const QString& command)
    {
        std::vector<QJsonObject> found;
        QFile file(SimulatorLogPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return found;
        }
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            EXPECT_FALSE(line.contains("Hemmelig")) << line.toStdString();
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            if (record["dir"] == "in" && record["mac"] == mac && record["command"] == command) {
                found.push_back(record);
            }
        }
        return found;
    }

    QTemporaryDir m_dir;
};

// Gateway side: quarnel-gatewaysim --fleet config-fleet.json --log $QUARNEL_NETNS_DIR/sim.log
TEST_F(CliConfig, SetsV2AndV1GatewaysWithAndWithoutPassword)
{
    const CliRun open =
        Run({"set", kV2Open, "--description", "Lager nord", "--port", "7300", "--verify", "--wait", "1500"});
    EXPECT_EQ(open.exitCode, 0) << open.out.toStdString() << open.err.toStdString();
    EXPECT_TRUE(open.out.contains(kV2Open + ": udført")) << open.out.toStdString();
    EXPECT_TRUE(open.out.contains("Kontrolleret: gatewayen viser de nye værdier.")) << open.out.toStdString();
    ASSERT_EQ(Requests(kV2Open, "V2_SET_PARAMETERS").size(), 1u);
    EXPECT_EQ(At(Requests(kV2Open, "V2_SET_PARAMETERS")[0], "applied", "description"), "Lager nord");

    // The access code from standard input; the answer as JSON.
    const CliRun v2 = Run({"set", kV2Protected, "--hostname", "port-vest", "--password-stdin", "--format",
                           "json", "--wait", "1500"},
                          kV2Password + "\n");
    EXPECT_EQ(v2.exitCode, 0) << v2.out.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(v2.out.toUtf8()).object();
    EXPECT_EQ(json["result"], "done");
    EXPECT_EQ(json["mac"], kV2Protected);
    EXPECT_EQ(At(json, "changed", "hostname"), "port-vest");
    const auto protectedSets = Requests(kV2Protected, "V2_SET_PARAMETERS");
    ASSERT_EQ(protectedSets.size(), 1u);
    EXPECT_EQ(protectedSets[0]["check"], "ok");
    EXPECT_EQ(protectedSets[0]["slot"], 2); // keyed with the password

    const CliRun v1 = Run({"set", kV1Open, "--description", "Forhal", "--verify", "--wait", "1500"});
    EXPECT_EQ(v1.exitCode, 0) << v1.out.toStdString();
    // v1 sends the description as typed, trailing blank and all, and the check after the change
    // compares with that; v2 drops the blank before it sends.
    const CliRun v1Blank = Run({"set", kV1Open, "--description", "Lager ", "--verify", "--wait", "1500"});
    EXPECT_EQ(v1Blank.exitCode, 0) << v1Blank.out.toStdString();
    EXPECT_TRUE(v1Blank.out.contains("Kontrolleret: gatewayen viser de nye værdier."))
        << v1Blank.out.toStdString();
    const auto v1OpenSets = Requests(kV1Open, "V1_SET_PARAMETERS");
    ASSERT_EQ(v1OpenSets.size(), 2u);
    EXPECT_EQ(At(v1OpenSets[1], "applied", "description"), "Lager ");
    const CliRun v2Blank = Run({"set", kV2Open, "--description", "Lager syd ", "--verify", "--wait", "1500"});
    EXPECT_EQ(v2Blank.exitCode, 0) << v2Blank.out.toStdString();
    const auto v2OpenSets = Requests(kV2Open, "V2_SET_PARAMETERS");
    ASSERT_EQ(v2OpenSets.size(), 2u);
    EXPECT_EQ(At(v2OpenSets[1], "applied", "description"), "Lager syd");
    const CliRun v1Protected =
        Run({"set", kV1Protected, "--ip", "192.0.2.31", "--netmask", "255.255.255.0", "--gateway",
             "192.0.2.254", "--password-file", SecretFile("v1", kV1Password), "--verify", "--wait", "1500"});
    EXPECT_EQ(v1Protected.exitCode, 0) << v1Protected.out.toStdString();
    const auto v1Sets = Requests(kV1Protected, "V1_SET_PARAMETERS");
    ASSERT_EQ(v1Sets.size(), 1u);
    EXPECT_EQ(At(v1Sets[0], "applied", "ip"), "192.0.2.31");
    EXPECT_EQ(Requests(kV1Protected, "V1_PASSWORD").size(), 2u); // the log-in query, then the log-in

    // A v2-only option on a v1 gateway: a usage error, nothing sent.
    const CliRun wrongKind = Run({"set", kV1Open, "--hostname", "x", "--wait", "1500"});
    EXPECT_EQ(wrongKind.exitCode, 2);
    EXPECT_TRUE(wrongKind.err.contains("--hostname findes kun på v2-gateways"))
        << wrongKind.err.toStdString();
    EXPECT_TRUE(wrongKind.out.isEmpty()) << wrongKind.out.toStdString();

    // --ip alone: the gateway's netmask and default gateway go out with it, and the output names
    // all three; the default gateway, now outside the subnet, and the list's flag are warned of.
    const CliRun ipOnly = Run({"set", kV1Open, "--ip", "10.0.0.5", "--verify", "--wait", "1500"});
    EXPECT_EQ(ipOnly.exitCode, 0) << ipOnly.out.toStdString() << ipOnly.err.toStdString();
    EXPECT_TRUE(ipOnly.out.contains("IP adresse 10.0.0.5, Netmaske 255.255.255.0, Gateway 192.0.2.254"))
        << ipOnly.out.toStdString();
    EXPECT_TRUE(ipOnly.err.contains("Gateway adresse 192.0.2.254 er ikke på det nye subnet"))
        << ipOnly.err.toStdString();
    EXPECT_TRUE(ipOnly.err.contains("Ikke på denne pc's subnet")) << ipOnly.err.toStdString();
    const auto ipSets = Requests(kV1Open, "V1_SET_PARAMETERS");
    ASSERT_FALSE(ipSets.empty());
    EXPECT_EQ(At(ipSets.back(), "applied", "netmask"), "255.255.255.0");
    EXPECT_EQ(At(ipSets.back(), "applied", "gatewayAddress"), "192.0.2.254");
}

// Gateway side as above.
TEST_F(CliConfig, WrongOrUnsafePasswordChangesNothing)
{
    const QString wrong = SecretFile("wrong", "forkert-Hemmelig");
    const CliRun v2 =
        Run({"set", kV2Protected, "--description", "Uændret", "--password-file", wrong, "--wait", "1500"});
    EXPECT_EQ(v2.exitCode, 1) << v2.out.toStdString();
    EXPECT_TRUE(v2.err.contains("Indtast korrekt adgangskode")) << v2.err.toStdString();
    EXPECT_TRUE(v2.out.isEmpty()) << v2.out.toStdString();
    EXPECT_TRUE(Requests(kV2Protected, "V2_SET_PARAMETERS").empty());

    const CliRun v1 =
        Run({"set", kV1Protected, "--description", "Uændret", "--password-file", wrong, "--wait", "1500"});
    EXPECT_EQ(v1.exitCode, 1) << v1.out.toStdString();
    EXPECT_TRUE(v1.err.contains("Adgangskode er forkert")) << v1.err.toStdString();
    EXPECT_TRUE(Requests(kV1Protected, "V1_SET_PARAMETERS").empty());

    // A file others may read is refused before anything is sent.
    const CliRun open = Run({"set", kV2Protected, "--description", "Uændret", "--password-file",
                             SecretFile("open", kV2Password, QFile::ReadOther), "--wait", "1500"});
    EXPECT_EQ(open.exitCode, 2);
    EXPECT_TRUE(open.err.contains("chmod 600")) << open.err.toStdString();
    EXPECT_TRUE(Requests(kV2Protected, "V2_SET_PARAMETERS").empty());

    // No terminal to ask on (the harness gives none): the error names the options that remain.
    const CliRun noTerminal = Run({"password", kV2Open, "--wait", "1500"});
    EXPECT_EQ(noTerminal.exitCode, 2);
    EXPECT_TRUE(noTerminal.err.contains("--new-password-file eller --new-password-stdin"))
        << noTerminal.err.toStdString();

    const CliRun scan = Run({"scan", "--wait", "800"});
    EXPECT_FALSE(scan.out.contains(QString::fromUtf8("Uændret"))) << scan.out.toStdString();
}

// Gateway side as above.
TEST_F(CliConfig, PasswordAndKey)
{
    // An empty new password removes nothing unless --remove says so.
    const CliRun empty = Run({"password", kV2Open, "--new-password-stdin", "--wait", "1500"}, "  \n");
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(empty.err.contains("--remove")) << empty.err.toStdString();

    // A password on an open v2 gateway; afterwards it takes changes with it only.
    const CliRun set =
        Run({"password", kV2Open, "--new-password-file", SecretFile("new", kV2Password), "--wait", "1500"});
    EXPECT_EQ(set.exitCode, 0) << set.out.toStdString();
    EXPECT_EQ(Requests(kV2Open, "V2_SET_PASSWORD").size(), 1u);
    // An empty line piped in is no password: refused before anything is sent.
    const CliRun without =
        Run({"set", kV2Open, "--port", "7301", "--password-stdin", "--wait", "1500"}, "\n");
    EXPECT_EQ(without.exitCode, 2) << without.out.toStdString();
    EXPECT_TRUE(without.err.contains("--password-stdin")) << without.err.toStdString();
    EXPECT_TRUE(Requests(kV2Open, "V2_SET_PARAMETERS").empty());
    const CliRun wrong =
        Run({"set", kV2Open, "--port", "7301", "--password-stdin", "--wait", "1500"}, "forkert\n");
    EXPECT_EQ(wrong.exitCode, 1) << wrong.err.toStdString();
    const CliRun removed =
        Run({"password", kV2Open, "--remove", "--password-stdin", "--wait", "1500"}, kV2Password + "\n");
    EXPECT_EQ(removed.exitCode, 0) << removed.out.toStdString();

    // A v1 password changed, then the key read with the new one.
    const CliRun v1 = Run({"password", kV1Protected, "--password-file", SecretFile("v1", kV1Password),
                           "--new-password-stdin", "--wait", "1500"},
                          "Ny-Hemmelig\n");
    EXPECT_EQ(v1.exitCode, 0) << v1.out.toStdString();
    const CliRun key =
        Run({"key", kV1Protected, "--show", "--password-stdin", "--format", "json", "--wait", "1500"},
            "Ny-Hemmelig\n");
    EXPECT_EQ(key.exitCode, 0) << key.out.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(key.out.toUtf8()).object()["key"], "ABCDEFGHIJKLMNOP");
    const CliRun newKey = Run({"key", kV1Protected, "--set", "--key-file",
                               SecretFile("key", "QRSTUVWXYZabcdef"), "--password-stdin", "--wait", "1500"},
                              "Ny-Hemmelig\n");
    EXPECT_EQ(newKey.exitCode, 0) << newKey.out.toStdString();
    EXPECT_FALSE(newKey.out.contains("QRSTUVWXYZabcdef")); // set, not shown
}

// Gateway side: the same fleet, losing half of its replies.
TEST_F(CliConfig, RetriesCarryAChangeOverALossyLink)
{
    // The default retries: each unanswered request is sent again up to twice, counted on its own.
    const CliRun run = Run({"set", kV2Open, "--description", "Tab", "--wait", "3000"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    // Seed 3 drops two session replies and an acknowledgement of the set: three resends in all,
    // more than the retries, yet none of the requests went unanswered more than twice. A set is
    // resent as a new frame under the same session.
    EXPECT_EQ(Requests(kV2Open, "V2_REQUEST").size(), 3u);
    const auto sets = Requests(kV2Open, "V2_SET_PARAMETERS");
    EXPECT_EQ(sets.size(), 2u);
    for (const QJsonObject& set : sets) {
        EXPECT_EQ(At(set, "applied", "description"), "Tab"); // every retry carries the same fields
    }
    EXPECT_TRUE(run.out.endsWith("  Beskrivelse \"Tab\"\n")) << run.out.toStdString(); // no lost-reply notice
}

// Gateway side: the same fleet answering every datagram 0.9 s or 1.5 s late, so that with the
// default retries the v2 requests go out twice and both copies are answered.
TEST_F(CliConfig, SlowGatewaysAreConfigured)
{
    const QStringList wait{"--wait", "3000"};
    const QString newPassword = SecretFile("new", "Langsom-Hemmelig");
    struct Case
    {
        const char* name;
        QStringList arguments;
        QByteArray input;
    };
    const std::vector<Case> cases{
        {"v2 set", QStringList{"set", kV2Open, "--description", "Langsom"} + wait, {}},
        {"v2 password", QStringList{"password", kV2Open, "--new-password-file", newPassword} + wait, {}},
        {"v1 set", QStringList{"set", kV1Open, "--description", "Langsom"} + wait, {}},
        {"v1 password",
         QStringList{"password", kV1Protected, "--password-stdin", "--new-password-file", newPassword} + wait,
         kV1Password + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Run(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    }
    // Every copy of the v2 set was taken under the session of the last session reply; the password
    // frames went out once each.
    for (const QJsonObject& set : Requests(kV2Open, "V2_SET_PARAMETERS")) {
        EXPECT_EQ(set["check"], "ok");
    }
    ASSERT_EQ(Requests(kV2Open, "V2_SET_PASSWORD").size(), 1u);
    EXPECT_EQ(Requests(kV2Open, "V2_SET_PASSWORD")[0]["check"], "ok");
}

// Gateway side: quarnel-gatewaysim --silent
TEST_F(CliConfig, SilentGatewayEndsWithThree)
{
    const CliRun run = Run({"set", kV2Open, "--description", "x", "--retries", "0", "--wait", "800"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("intet svar")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // JSON keeps its result on standard output whatever the outcome.
    const CliRun json =
        Run({"set", kV2Open, "--description", "x", "--retries", "0", "--wait", "800", "--format", "json"});
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object()["result"], "noAnswer")
        << json.out.toStdString();
}

} // namespace
} // namespace quarnel::test
