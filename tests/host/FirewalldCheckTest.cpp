// The firewalld backend against a real firewalld that run-private-firewalld.sh starts inside the
// private test network, on a system bus of its own, with a stand-in polkit whose answers each case
// sets. Each case arranges the zone of the test network's interface, asks, and puts the zone back.
#include "host/linux/FirewalldCheck.h"

#include "host/FirewallTexts.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <string>

namespace quarnel::test {
namespace {

const QString SERVICE = QStringLiteral("org.fedoraproject.FirewallD1");
const QString PATH = QStringLiteral("/org/fedoraproject/FirewallD1");
const QString ZONE = QStringLiteral("org.fedoraproject.FirewallD1.zone");
const QString INFO = QStringLiteral("org.fedoraproject.FirewallD1.config.info");
const QString CONFIG = QStringLiteral("org.fedoraproject.FirewallD1.config");

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class FirewalldCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only ever the private bus the runner made: never the machine's own firewall.
        const std::string address = Env("DBUS_SYSTEM_BUS_ADDRESS");
        ASSERT_NE(address.find(Env("QUARNEL_NETNS_DIR")), std::string::npos)
            << "run through run-private-firewalld.sh inside tests/netns/netns-run";
        ASSERT_FALSE(Env("QUARNEL_NETNS_DIR").empty());
        ASSERT_TRUE(m_bus.isConnected()) << m_bus.lastError().message().toStdString();
        Grant({INFO, CONFIG}); // the test itself arranges as an administrator would
    }

    void TearDown() override
    {
        Grant({INFO, CONFIG});
        for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) {
            (*it)();
        }
    }

    // The polkit actions the code under test is granted from now on.
    static void Grant(const QStringList& actions)
    {
        std::ofstream(Env("QUARNEL_POLKIT_ANSWER")) << actions.join('\n').toStdString() << '\n';
    }

    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(SERVICE, path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, 10000);
    }

    // Runs a firewalld call that arranges the case and remembers the one that undoes it.
    void Arrange(const QString& method, const QVariantList& arguments, const QString& undo,
                 const QVariantList& undoArguments)
    {
        const QDBusMessage reply = Call(PATH, ZONE, method, arguments);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        m_undo.push_back([this, undo, undoArguments]() { Call(PATH, ZONE, undo, undoArguments); });
    }

    bool RuntimePortOpen(const QString& zone)
    {
        return Call(PATH, ZONE, QStringLiteral("queryPort"),
                    {zone, QStringLiteral("7273"), QStringLiteral("udp")})
            .arguments()
            .value(0)
            .toBool();
    }

    QString PermanentZonePath(const QString& zone)
    {
        const QDBusMessage reply =
            Call(PATH + QStringLiteral("/config"), CONFIG, QStringLiteral("getZoneByName"), {zone});
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }

    bool PermanentPortOpen(const QString& zone)
    {
        return Call(PermanentZonePath(zone), CONFIG + QStringLiteral(".zone"), QStringLiteral("queryPort"),
                    {QStringLiteral("7273"), QStringLiteral("udp")})
            .arguments()
            .value(0)
            .toBool();
    }

    void UndoRepair(const QString& zone)
    {
        m_undo.push_back([this, zone]() {
            Call(PATH, ZONE, QStringLiteral("removePort"),
                 {zone, QStringLiteral("7273"), QStringLiteral("udp")});
            Call(PermanentZonePath(zone), CONFIG + QStringLiteral(".zone"), QStringLiteral("removePort"),
                 {QStringLiteral("7273"), QStringLiteral("udp")});
        });
    }

    QDBusConnection m_bus = QDBusConnection::systemBus();
    const std::string m_interface = Env("QUARNEL_FIREWALLD_IF");
    const QString m_interfaceText = QString::fromStdString(m_interface);
    std::vector<std::function<void()>> m_undo;
};

struct OpenZoneCase
{
    const char* name;
    QString method;
    QVariantList arguments;
    QString undo;
    QVariantList undoArguments;
    const char* reason;
};

TEST_F(FirewalldCheckTest, ZonesThatLetTheRepliesIn)
{
    const QString udp = QStringLiteral("udp");
    const QString iface = m_interfaceText;
    const OpenZoneCase cases[] = {
        {"the port",
         "addPort",
         {"public", "7273", udp, 0},
         "removePort",
         {"public", "7273", udp},
         "porten er åben"},
        {"a port range",
         "addPort",
         {"public", "7000-7999", udp, 0},
         "removePort",
         {"public", "7000-7999", udp},
         "porten er åben"},
        {"a service that holds the port",
         "addService",
         {"public", "gateway-replies", 0},
         "removeService",
         {"public", "gateway-replies"},
         "tjenesten 'gateway-replies'"},
        {"all of UDP", "addProtocol", {"public", udp, 0}, "removeProtocol", {"public", udp}, "al UDP"},
        {"a zone whose target accepts everything",
         "changeZoneOfInterface",
         {"trusted", iface},
         "removeInterface",
         {"trusted", iface},
         "target ACCEPT"},
    };
    for (const OpenZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange(c.method, c.arguments, c.undo, c.undoArguments);
        Grant({INFO});
        FirewalldCheck check(m_bus);
        const FirewallVerdict verdict = check.Check(m_interface);
        EXPECT_EQ(verdict.state, FirewallState::Allowed) << verdict.summary;
        EXPECT_NE(verdict.summary.find(c.reason), std::string::npos) << verdict.summary;
        EXPECT_TRUE(verdict.warning.empty());
        TearDown();
        m_undo.clear();
    }
}

TEST_F(FirewalldCheckTest, ClosedZoneIsOpenedNowAndPermanently)
{
    UndoRepair(QStringLiteral("public"));
    Grant({INFO, CONFIG});
    FirewalldCheck check(m_bus);
    const FirewallVerdict closed = check.Check(m_interface);
    ASSERT_EQ(closed.state, FirewallState::NotAllowed) << closed.summary;
    EXPECT_NE(closed.summary.find("zonen 'public'"), std::string::npos) << closed.summary;

    const FirewallVerdict opened = check.Open(m_interface);
    EXPECT_EQ(opened.state, FirewallState::Allowed) << opened.summary;
    EXPECT_NE(opened.summary.find("straks og permanent"), std::string::npos) << opened.summary;
    EXPECT_TRUE(RuntimePortOpen(QStringLiteral("public")));
    EXPECT_TRUE(PermanentPortOpen(QStringLiteral("public")));
    EXPECT_EQ(check.Check(m_interface).state, FirewallState::Allowed);
}

TEST_F(FirewalldCheckTest, RefusedRepairWarnsWithTheCommands)
{
    UndoRepair(QStringLiteral("public")); // in case it wrongly succeeds
    Grant({INFO});                        // may read the zone, may not change it
    FirewalldCheck check(m_bus);
    const FirewallVerdict verdict = check.Open(m_interface);
    EXPECT_EQ(verdict.state, FirewallState::NotAllowed) << verdict.summary;
    EXPECT_EQ(verdict.warning, FirewalldClosedWarning(m_interface, "public"));
    EXPECT_NE(verdict.warning.find("firewall-cmd --zone=public --add-port=7273/udp\r\n"
                                   "firewall-cmd --permanent --zone=public --add-port=7273/udp"),
              std::string::npos);
    EXPECT_NE(verdict.warning.find("'" + m_interface + "'"), std::string::npos);
    Grant({INFO, CONFIG});
    EXPECT_FALSE(RuntimePortOpen(QStringLiteral("public")));
    EXPECT_FALSE(PermanentPortOpen(QStringLiteral("public")));
}

TEST_F(FirewalldCheckTest, UnreadableZoneCannotBeToldAndIsLeftAlone)
{
    UndoRepair(QStringLiteral("public"));
    Grant({CONFIG}); // may change, but not read the zone's settings: nothing to act on
    FirewalldCheck check(m_bus);
    EXPECT_EQ(check.Check(m_interface).state, FirewallState::Unknown);
    const FirewallVerdict verdict = check.Open(m_interface);
    EXPECT_EQ(verdict.state, FirewallState::Unknown);
    EXPECT_NE(verdict.warning.find("firewall-cmd --permanent --zone=public"), std::string::npos)
        << verdict.warning;
    Grant({INFO, CONFIG});
    EXPECT_FALSE(RuntimePortOpen(QStringLiteral("public")));
}

// The questions polkit was asked since the last call: "ACTION FLAGS ANSWER" lines.
QStringList TakePolkitCalls()
{
    const std::string path = Env("QUARNEL_POLKIT_CALLS");
    std::ifstream file(path);
    QStringList calls;
    for (std::string line; std::getline(file, line);) {
        calls << QString::fromStdString(line);
    }
    std::ofstream(path, std::ios::trunc);
    return calls;
}

bool RunsAsUser()
{
    return false;
}

// The check nobody asked for (start-up) as an ordinary user, under each policy for reading the
// settings. Where polkit wants a password it asks polkit itself, without interaction, and leaves
// firewalld alone, because firewalld would ask polkit with interaction and the user would see a
// password prompt. The check on request then reads (the stand-in user types the password).
TEST_F(FirewalldCheckTest, StartUpCheckNeverPromptsForAPassword)
{
    struct Case
    {
        const char* name;
        QString readPolicy; // the line in the stand-in polkit's answers for reading
        FirewallState unasked;
        QString ownQuestion; // the program's own question to polkit, without interaction
        bool firewalldAsked; // firewalld read the settings (it asks polkit with interaction)
    };
    const Case cases[] = {
        {"reading allowed", INFO, FirewallState::NotAllowed, INFO + " 0 granted", true},
        {"reading wants a password", INFO + "=challenge", FirewallState::NotChecked, INFO + " 0 challenge",
         false},
        {"reading refused", QStringLiteral("none"), FirewallState::Unknown, INFO + " 0 refused", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grant({c.readPolicy});
        TakePolkitCalls();
        FirewalldCheck check(m_bus, 5000, 120000, &RunsAsUser);
        const FirewallVerdict verdict = check.CheckWithoutPrompt(m_interface);
        EXPECT_EQ(verdict.state, c.unasked) << verdict.summary;
        const QStringList calls = TakePolkitCalls().filter(INFO + " ");
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.first().toStdString(), c.ownQuestion.toStdString());
        EXPECT_EQ(calls.size() > 1, c.firewalldAsked) << calls.join(", ").toStdString();
        if (c.unasked == FirewallState::NotChecked) {
            EXPECT_TRUE(verdict.warning.empty());
            EXPECT_NE(verdict.summary.find("ikke kontrolleret"), std::string::npos) << verdict.summary;
            // "Kontroller firewall...": firewalld asks, the user answers the prompt, the zone is read.
            EXPECT_EQ(check.Check(m_interface).state, FirewallState::NotAllowed);
            EXPECT_TRUE(TakePolkitCalls().contains(INFO + " 1 granted"));
        }
    }
}

TEST_F(FirewalldCheckTest, WithoutFirewalldTheProgramIsAllowed)
{
    const QDBusConnection empty = QDBusConnection::connectToBus(
        QString::fromStdString(Env("QUARNEL_EMPTY_BUS_ADDRESS")), QStringLiteral("without-firewalld"));
    ASSERT_TRUE(empty.isConnected());
    const QDBusConnection none(QStringLiteral("never-connected"));
    for (const QDBusConnection& bus : {empty, none}) {
        FirewalldCheck check(bus);
        const FirewallVerdict checked = check.Check(m_interface);
        EXPECT_EQ(checked.state, FirewallState::Allowed);
        EXPECT_TRUE(checked.warning.empty());
        EXPECT_EQ(check.Open(m_interface).state, FirewallState::Allowed);
    }
}

} // namespace
} // namespace quarnel::test
