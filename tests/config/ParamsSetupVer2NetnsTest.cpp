// The v2 parameter dialog against the gateway simulator, through real sockets in the private test
// network: the real dialog (offscreen) on a real view, prompts scripted, the simulator's log as
// the witness of what reached the gateway.
#include "config/core/ParamsSetupVer2Logic.h"
#include "config/ui/CParamsSetupVer2.h"
#include "ConfigFakes.h"
#include "device/net/BroadcastSender.h"
#include "device/net/CQNReceiveSocket.h"
#include "device/V1Messages.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "shell/ParamsSetupVer2Opener.h"
#include "support/FakeGatewayList.h"
#include "support/FakeNetworkInformation.h"
#include "support/NetnsMain.h"
#include "support/ScriptedPrompter.h"
#include "support/SimulatorLog.h"
#include "support/WaitUntil.h"
#include "texts/ParamsVer2Texts.h"

#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace quarnel::test {
namespace {

// Waits the whole time given, because the condition never holds.
void Pause(int milliseconds)
{
    WaitUntil([] { return false; }, milliseconds);
}

// The simulator's log lines about one gateway, as JSON objects.
std::vector<QJsonObject> LogOf(const QString& mac)
{
    std::vector<QJsonObject> lines;
    QFile file(SimulatorLogPath());
    // A log that cannot be opened yields no lines rather than a failure.
    if (!file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    while (!file.atEnd()) {
        // Each line is parsed on its own. A line that is not a JSON object gives an empty object,
        // which matches neither key below.
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        // Log lines name the gateway under either "gateway" or "mac", so both keys are checked.
        if (line.value("gateway").toString() == mac || line.value("mac").toString() == mac) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The secure frames the gateway received, as "COMMAND slot check", in order.
QStringList SecureFramesSeen(const QString& mac)
{
    QStringList seen;
    for (const QJsonObject& line : LogOf(mac)) {
        // Only incoming lines that carry a check result count as secure frames. Outgoing lines are
        // left out.
        if (line.value("dir") == "in" && line.contains("check")) {
            seen << QStringLiteral("%1 %2 %3")
                        .arg(line.value("command").toString())
                        .arg(line.value("slot").toInt())
                        .arg(line.value("check").toString());
        }
    }
    return seen;
}

class ConfigNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the view one adapter and two PC DNS servers. The DNS-like-PC button copies these
        // servers, and the open-gateway test later reads them back from the gateway.
        network.adapters.adapters.push_back(HarnessAdapter());
        network.dnsServers = std::vector<std::string>{"192.0.2.53", "192.0.2.54"};
        view.SetGatewayList(&list);
        view.SetProgressDialog([] {});
        view.ReadPcInformation();
        // SetUp stops the test here if the reply port cannot be opened.
        ASSERT_TRUE(receiveSocket.Open(REPLY_PORT));
        view.OnAdapterChanged(0);
    }

    // Closes the dialog before the view and sockets it was opened against are destroyed.
    void TearDown() override { dialog.reset(); }

    // Searches and waits until the gateway is listed; its record, or null.
    GatewayRecordV2* Search(const MacAddress& mac)
    {
        // Each call starts a fresh search. After a save, searching again reads the gateway's new
        // values back into a record.
        view.StartSearch();
        const GatewayKey key = KeyOf(mac);
        WaitUntil([&] { return view.Devices().count(key) != 0; }, 3000);
        Pause(300); // the rest of the fleet answers too
        const auto found = view.Devices().find(key);
        // Returns null when the gateway is not listed within 3 s, or when its record is not a
        // GatewayRecordV2.
        return found == view.Devices().end() ? nullptr : dynamic_cast<GatewayRecordV2*>(found->second.get());
    }

    // Opens the dialog for `record` as the edit action would, with the prompts scripted.
    void Open(GatewayRecordV2& record)
    {
        // The environment is taken from the view as the edit action takes it; only the prompter
        // and dialogs are swapped for scripted ones.
        ParamsSetupVer2Environment environment = ParamsSetupVer2EnvironmentFromView(view);
        environment.prompter = &prompter;
        environment.dialogs = &dialogs;
        dialog = std::make_unique<CParamsSetupVer2>(record, std::move(environment));
        dialog->show();
    }

    bool WaitFilled()
    {
        return WaitUntil([&] { return dialog->Logic().Filled(); }, 2000);
    }
    bool WaitClosed()
    {
        return WaitUntil([&] { return !dialog->isVisible(); }, 3000);
    }

    // Controls are found by their object names, such as "hostname" or "ok".
    QLineEdit* Edit(const char* name) const
    {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    void Type(const char* name, const QString& text) const { Edit(name)->setText(text); }
    void Click(const char* name) const
    {
        dialog->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    }

    FakeNetworkInformation network;
    FakeGatewayList list;
    ScriptedPrompter viewPrompter;
    BroadcastSender sender;
    CQNReceiveSocket receiveSocket;
    SystemClock clock;
    // The view is built from the members declared above it. C++ constructs members in declaration
    // order, so moving the view above them would pass it unbuilt objects.
    CQuarnelView view{ViewSeams{sender, receiveSocket, clock, network, viewPrompter}};
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    std::unique_ptr<CParamsSetupVer2> dialog;
};

// Four simulated gateways, one per scenario. SecureFramesSeen takes the same addresses written as
// colon-separated text.
const MacAddress kOpen{0x00, 0x1a, 0x58, 0x00, 0x00, 0x0a};
const MacAddress kProtected{0x00, 0x1a, 0x58, 0x00, 0x00, 0x0b};
const MacAddress kChangeCode{0x00, 0x1a, 0x58, 0x00, 0x00, 0x0c};
const MacAddress kRemoveCode{0x00, 0x1a, 0x58, 0x00, 0x00, 0x0d};

TEST_F(ConfigNetns, OpenGatewayTakesNewNamesAndFixedAddresses)
{
    GatewayRecordV2* record = Search(kOpen);
    ASSERT_NE(record, nullptr);
    Open(*record);
    ASSERT_TRUE(WaitFilled());
    // The open gateway fills without asking for an access code.
    EXPECT_EQ(dialogs.accessCodeAsked, 0);
    EXPECT_EQ(Edit("description")->text(), QStringLiteral("Ny enhed"));

    Type("description", QStringLiteral("Kontor øst"));
    Type("hostname", QStringLiteral("kontor-oest"));
    Type("domain", QStringLiteral("firma.local"));
    Click("fixedIp");
    Click("fixedDns");
    Type("ip", QStringLiteral("192.0.2.77"));
    Type("netmask", QStringLiteral("255.255.255.0"));
    Type("gateway", QStringLiteral("192.0.2.254"));
    // Copies the two DNS servers set in SetUp, which the checks after the new search expect back.
    Click("dnsLikePc");
    Click("ok");
    ASSERT_TRUE(WaitClosed()) << prompter.Shown().size();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_TRUE(prompter.Shown().empty());
    // Exactly one parameter frame reached the gateway, in slot 1, and it passed the check.
    EXPECT_EQ(SecureFramesSeen("00:1a:58:00:00:0a"), QStringList{"V2_SET_PARAMETERS 1 ok"});
    dialog.reset();

    record = Search(kOpen);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GatewayColumnText(*record, COLUMN_DESCRIPTION), QStringLiteral("Kontor øst"));
    EXPECT_EQ(GatewayColumnText(*record, COLUMN_IP), QStringLiteral("192.0.2.77"));
    EXPECT_EQ(record->m_hostname, "kontor-oest");
    EXPECT_EQ(record->m_domain, "firma.local");
    EXPECT_FALSE(record->UsesDhcp());
    EXPECT_FALSE(record->UsesAutoDns());
    EXPECT_EQ(record->GetStaticIpText(), "192.0.2.77");
    EXPECT_EQ(record->GetDns1Text(), "192.0.2.53");
    EXPECT_EQ(record->GetDns2Text(), "192.0.2.54");
}

TEST_F(ConfigNetns, ProtectedGatewayWantsTheRightCodeBeforeItSaves)
{
    GatewayRecordV2* record = Search(kProtected);
    ASSERT_NE(record, nullptr);
    // The first code is refused with one wrong-code prompt, and the second opens the session, so
    // the code is asked for twice.
    dialogs.accessCodes = {"forkert", "hemmelig"};
    Open(*record);
    ASSERT_TRUE(WaitFilled());
    EXPECT_EQ(dialogs.accessCodeAsked, 2);
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].text, QString::fromUtf8(texts::kWrongCode));

    Type("description", QStringLiteral("Beskyttet og ændret"));
    Click("ok");
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // Slot 2 here, against slot 1 for the open gateway.
    EXPECT_EQ(SecureFramesSeen("00:1a:58:00:00:0b"), QStringList{"V2_SET_PARAMETERS 2 ok"});
    dialog.reset();
    record = Search(kProtected);
    ASSERT_NE(record, nullptr);
    // The record's description is compared as a byte string, not as the QString typed.
    EXPECT_EQ(record->m_description, "Beskyttet og \xE6ndret");
}

TEST_F(ConfigNetns, ChangedPasswordOpensTheGatewayNextTime)
{
    GatewayRecordV2* record = Search(kChangeCode);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->m_encryption);
    dialogs.accessCodes = {"hemmelig"};
    Open(*record);
    ASSERT_TRUE(WaitFilled());
    dialogs.passwords = {"nyt kodeord"};
    Click("changePassword");
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Logic().Exchanging(); }, 3000));
    EXPECT_TRUE(prompter.Shown().empty());
    // The key frame and then the password frame arrive, both in slot 2, since the session was
    // opened with the code.
    EXPECT_EQ(SecureFramesSeen("00:1a:58:00:00:0c"),
              (QStringList{"V2_SET_KEYS 2 ok", "V2_SET_PASSWORD 2 ok"}));
    // A password change does not close the dialog, so cancel closes it.
    Click("cancel");
    dialog.reset();

    record = Search(kChangeCode);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->m_encryption); // the key reset cleared the gateway's key
    // The old code is offered first. Two asks show that it no longer works and that the new one
    // does.
    dialogs.accessCodes = {"hemmelig", "nyt kodeord"};
    dialogs.accessCodeAsked = 0;
    Open(*record);
    ASSERT_TRUE(WaitFilled());
    EXPECT_EQ(dialogs.accessCodeAsked, 2);
    Type("hostname", QStringLiteral("ny-kode"));
    Click("ok");
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // The log also holds this test's earlier key and password frames, so only the last entry is
    // checked.
    EXPECT_EQ(SecureFramesSeen("00:1a:58:00:00:0c").back(), QStringLiteral("V2_SET_PARAMETERS 2 ok"));
}

TEST_F(ConfigNetns, RemovedPasswordLeavesAnOpenGateway)
{
    GatewayRecordV2* record = Search(kRemoveCode);
    ASSERT_NE(record, nullptr);
    dialogs.accessCodes = {"hemmelig"};
    Open(*record);
    ASSERT_TRUE(WaitFilled());
    // An empty password removes the code.
    dialogs.passwords = {""};
    Click("changePassword");
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Logic().Exchanging(); }, 3000));
    // Without a password the dialog's next frame is keyed with the session key.
    Type("description", QStringLiteral("Uden kode"));
    Click("ok");
    ASSERT_TRUE(WaitClosed());
    // After removal the parameter frame is in slot 1, as on the open gateway.
    EXPECT_EQ(SecureFramesSeen("00:1a:58:00:00:0d"),
              (QStringList{"V2_SET_KEYS 2 ok", "V2_SET_PASSWORD 2 ok", "V2_SET_PARAMETERS 1 ok"}));
    dialog.reset();

    record = Search(kRemoveCode);
    ASSERT_NE(record, nullptr);
    dialogs.accessCodeAsked = 0;
    Open(*record);
    ASSERT_TRUE(WaitFilled());
    // Reopening asks for no code and shows the description saved without one.
    EXPECT_EQ(dialogs.accessCodeAsked, 0);
    EXPECT_EQ(Edit("description")->text(), QStringLiteral("Uden kode"));
}

// Gateway side: the fleet answering every datagram 1.5 s late, later than the dialog's reply time:
// each request goes out twice, and each step goes on from the answer to the second copy. The
// gateway has no password to begin with, so its frames are keyed with the session key, which the
// gateway draws anew for every session request.
TEST_F(ConfigNetns, SlowGatewayTakesAPasswordAndASave)
{
    GatewayRecordV2* record = Search(kOpen);
    ASSERT_NE(record, nullptr);
    Open(*record);
    // The wait is longer than elsewhere, because each answer arrives 1.5 s late.
    ASSERT_TRUE(WaitUntil([&] { return dialog->Logic().Filled(); }, 8000));
    dialogs.passwords = {"nyt kodeord"};
    Click("changePassword");
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Logic().Exchanging(); }, 10000));
    EXPECT_TRUE(prompter.Shown().empty());
    Type("description", QStringLiteral("Langsom"));
    Click("ok");
    ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }, 10000));
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_TRUE(prompter.Shown().empty());
    const QStringList seen = SecureFramesSeen("00:1a:58:00:00:0a");
    // Although requests are duplicated, only one password frame reached the gateway. It is in slot
    // 1, since the gateway had no password yet.
    EXPECT_EQ(seen.filter(QStringLiteral("V2_SET_PASSWORD")), QStringList{"V2_SET_PASSWORD 1 ok"})
        << seen.join(", ").toStdString();
    // Every frame, duplicates included, passed the gateway's check.
    for (const QString& frame : seen) {
        EXPECT_TRUE(frame.endsWith(QStringLiteral(" ok"))) << frame.toStdString();
    }
    // Once the password is set, the save goes out in slot 2.
    EXPECT_EQ(seen.back(), QStringLiteral("V2_SET_PARAMETERS 2 ok"));
}

// Gateway side: a simulator that never answers.
TEST_F(ConfigNetns, SilentGatewayGivesNoReplyMessage)
{
    // The record is built by hand rather than found by a search, so the dialog targets kOpen
    // without a search having found it.
    GatewayRecordV2 record;
    record.m_type = 3;
    record.m_mac = kOpen;
    Open(record);
    // Gives the opening request time to go unanswered.
    Pause(500);
    EXPECT_FALSE(dialog->Logic().Filled());
    EXPECT_TRUE(prompter.Shown().empty()); // opening alone says nothing

    Click("ok");
    ASSERT_TRUE(WaitUntil([&] { return !prompter.Shown().empty(); }, 2000));
    EXPECT_EQ(prompter.Shown()[0].text, QString::fromUtf8(texts::kNoReply));
    EXPECT_EQ(prompter.Shown()[0].caption, QString::fromUtf8(texts::kNoReplyCaption));
    EXPECT_TRUE(dialog->isVisible());

    int sessionRequests = 0;
    for (const QJsonObject& line : LogOf("00:1a:58:00:00:0a")) {
        // Every log line is incoming, so the gateway sent nothing back.
        EXPECT_EQ(line.value("dir"), "in");
        sessionRequests += line.value("request") == "session" ? 1 : 0;
    }
    EXPECT_EQ(sessionRequests, 3); // opening, then OK and its one silent resend; nothing else was sent
}

} // namespace
} // namespace quarnel::test

int main(int argc, char** argv)
{
    // A QApplication is used because the tests show real widgets.
    return quarnel::test::RunNetnsTests<QApplication>(argc, argv);
}
