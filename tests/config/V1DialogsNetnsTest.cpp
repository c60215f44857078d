// The v1 dialogs against the gateway simulator, through real sockets in the private test network:
// the real dialogs (offscreen) on a real view, prompts scripted, the simulator's log as the witness
// of what reached the gateways.
#include "config/core/CryptographicKeyLogic.h"
#include "config/core/V1DialogLink.h"
#include "config/core/V1Dialogs.h"
#include "config/ui/CChangeQNParamsDlg.h"
#include "config/ui/CCryptographicKey.h"
#include "config/ui/CLogInDialog.h"
#include "config/ui/CPasswordDlg.h"
#include "config/ui/V1DialogOpeners.h"
#include "device/net/BroadcastSender.h"
#include "device/net/CQNReceiveSocket.h"
#include "device/V1Messages.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "support/FakeGatewayList.h"
#include "support/FakeNetworkInformation.h"
#include "support/NetnsMain.h"
#include "support/ScriptedPrompter.h"
#include "support/SimulatorLog.h"
#include "support/WaitUntil.h"
#include "texts/V1Texts.h"

#include <deque>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>

namespace quarnel::test {
namespace {

// The simulator log is shared, and each test picks out its own requests by these addresses.
const MacAddress kLocked{0x00, 0x1a, 0x58, 0x00, 0x01, 0x0a};
const MacAddress kChange{0x00, 0x1a, 0x58, 0x00, 0x01, 0x0b};
const MacAddress kRemove{0x00, 0x1a, 0x58, 0x00, 0x01, 0x0c};
const MacAddress kKey{0x00, 0x1a, 0x58, 0x00, 0x01, 0x0d};

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// What the simulator logged as received from the tool for one gateway: "COMMAND/sub outcome".
QStringList Received(const MacAddress& mac)
{
    // A missing or unreadable log gives an empty list.
    QStringList seen;
    QFile file(SimulatorLogPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return seen;
    }
    const QString text = QString::fromStdString(MacText(mac));
    while (!file.atEnd()) {
        // Each log line is one JSON object. Only "in" records whose gateway matches this MAC text
        // are kept.
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (line.value("dir") != "in" || line.value("gateway").toString() != text) {
            continue;
        }
        // An entry is the command, then "/sub", then any login or refused outcome. For example,
        // {"command":"V1_PASSWORD","sub":"L","login":"accepted"} becomes "V1_PASSWORD/L accepted".
        QString entry = line.value("command").toString();
        if (line.contains("sub")) {
            entry += "/" + line.value("sub").toString();
        }
        for (const char* outcome : {"login", "refused"}) {
            if (line.contains(outcome)) {
                entry += " " + line.value(outcome).toString();
            }
        }
        if (line.contains("applied")) {
            const QJsonObject applied = line.value("applied").toObject();
            // QJsonObject keys come back sorted, so the applied list has a fixed order, e.g.
            // "description,gatewayAddress,ip,netmask,port".
            entry += " applied " + applied.keys().join(',');
            // Only the password and key values are appended, giving entries such as "V1_PASSWORD/N
            // applied password changed".
            for (const char* key : {"password", "key"}) {
                if (applied.contains(key)) {
                    entry += " " + applied.value(key).toString();
                }
            }
        }
        seen << entry;
    }
    return seen;
}

template <typename Dialog> void Type(Dialog& dialog, const char* field, const QString& text)
{
    // `template` is required because the dialog type is dependent. The text is set directly, with
    // no key events.
    QLineEdit* edit = dialog.template findChild<QLineEdit*>(QString::fromLatin1(field));
    // An ASSERT here returns only from this helper, so the calling test goes on after the failure
    // is recorded.
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(text);
}

template <typename Dialog> void Click(Dialog& dialog, const char* button)
{
    QAbstractButton* b = dialog.template findChild<QAbstractButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

bool WaitClosed(QWidget& dialog)
{
    // True as soon as the dialog is hidden; false if it is still visible when the wait ends.
    return WaitUntil([&] { return !dialog.isVisible(); }, 4000);
}

// The sub-dialogs as the real widgets, shown and driven the way a user would while their loop runs.
class DrivenV1Dialogs final : public V1Dialogs
{
public:
    DrivenV1Dialogs(const V1DialogLink& link, Prompter& prompter) : m_link(link), m_prompter(prompter) {}

    std::optional<std::string> LogIn(const std::string& macText) override
    {
        CLogInDialog dialog({m_link, &m_prompter, nullptr}, macText);
        dialog.show();
        Type(dialog, "password", loginPassword);
        Click(dialog, "ok");
        if (!WaitClosed(dialog) || dialog.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.TakePassword();
    }
    bool ChangePassword(const std::string& macText) override
    {
        CPasswordDlg dialog({m_link, &m_prompter, nullptr}, macText);
        dialog.show();
        Type(dialog, "currentPassword", current);
        Type(dialog, "newPassword", next);
        Type(dialog, "confirmPassword", next);
        Click(dialog, "ok");
        return WaitClosed(dialog) && dialog.result() == QDialog::Accepted;
    }
    bool CryptographicKey(const std::string& macText, const std::string& password) override
    {
        CCryptographicKey dialog({m_link, &m_prompter, nullptr}, macText, password);
        dialog.show();
        // Without duringKey nobody closes the key dialog, so it waits out the full timeout and
        // reports false.
        if (duringKey) {
            duringKey(dialog);
        }
        return WaitClosed(dialog) && dialog.result() == QDialog::Accepted;
    }

    // This answers the login that precedes each key read; the key test's log shows a V1_PASSWORD/L
    // before every V1_KEY/F.
    QString loginPassword = QStringLiteral("hemmelig");
    QString current;
    // `next` fills both the new and the confirm fields; an empty `next` is the removal case.
    QString next;
    std::function<void(CCryptographicKey&)> duringKey;

private:
    V1DialogLink m_link;
    Prompter& m_prompter;
};

class V1ConfigNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The adapter is added before ReadPcInformation reads the network information, and adapter
        // 0 is selected only after the reply socket is open.
        network.adapters.adapters.push_back(HarnessAdapter());
        view.SetGatewayList(&list);
        view.SetProgressDialog([] {});
        view.ReadPcInformation();
        ASSERT_TRUE(receiveSocket.Open(REPLY_PORT));
        view.OnAdapterChanged(0);
    }

    // Searches, waits until the gateway is listed and selects its row; its record, or null.
    const GatewayRecord* SearchAndSelect(const MacAddress& mac)
    {
        view.StartSearch();
        const GatewayKey key = KeyOf(mac);
        WaitUntil([&] { return view.Devices().count(key) != 0; }, 3000);
        // The predicate is never true, so this is a fixed 300 ms pause that lets the other
        // simulated gateways' replies arrive too.
        WaitUntil([] { return false; }, 300); // the rest of the fleet answers too
        const auto found = view.Devices().find(key);
        if (found == view.Devices().end()) {
            return nullptr;
        }
        // Both the fake list's selection and the view's selected MAC are set, so the view and the
        // list agree on the row.
        list.selectedKey = key;
        view.SetSelectedMacText(QString::fromStdString(found->second->GetMacText()));
        return found->second.get();
    }

    // The edit action's question: does the gateway want a password?
    std::optional<V1Access> AskForAccess(const MacAddress& mac)
    {
        std::optional<V1Access> answer;
        V1Configuration question(view);
        // The callback fills `answer`. If no reply comes within the wait, the result stays empty.
        question.Ask(mac, [&](V1Access access) { answer = access; });
        WaitUntil([&] { return answer.has_value(); }, 2000);
        return answer;
    }

    std::unique_ptr<CChangeQNParamsDlg> OpenParameters(const GatewayRecord& record)
    {
        // The netmask passed here is the one that the first test expects to read back from the
        // gateway afterwards.
        ChangeQNParamsInput input = ChangeQNParamsInputFor(record, "255.255.255.0", "192.0.2.254");
        auto dialog = std::make_unique<CChangeQNParamsDlg>(V1DialogEnvironment{link, &prompter, &dialogs},
                                                           std::move(input));
        dialog->show();
        return dialog;
    }

    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        // Only the dialogs' prompter is read; prompts raised by the view go to viewPrompter.
        for (const PromptMessage& m : prompter.Shown()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    // Members are initialised in declaration order: the view is built from the five members above
    // it, the link from the view, and `dialogs` from the link and `prompter`. Reordering them
    // would pass references to objects not yet built.
    FakeNetworkInformation network;
    FakeGatewayList list;
    ScriptedPrompter viewPrompter;
    BroadcastSender sender;
    CQNReceiveSocket receiveSocket;
    SystemClock clock;
    CQuarnelView view{ViewSeams{sender, receiveSocket, clock, network, viewPrompter}};
    V1DialogLink link = DesktopV1DialogLink(view);
    ScriptedPrompter prompter;
    DrivenV1Dialogs dialogs{link, prompter};
};

TEST_F(V1ConfigNetns, ProtectedGatewayWrongThenRightPasswordThenNewSettingsAreListed)
{
    const GatewayRecord* record = SearchAndSelect(kLocked);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(AskForAccess(kLocked), V1Access::LogInFirst);

    CLogInDialog login({link, &prompter, nullptr}, record->GetMacText());
    login.show();
    Type(login, "password", QStringLiteral("forkert"));
    Click(login, "ok");
    // A wrong password must raise exactly one prompt, keep the dialog open and clear the field for
    // a retry.
    ASSERT_TRUE(WaitUntil([&] { return !prompter.Shown().empty(); }, 3000));
    EXPECT_EQ(Texts(), std::vector<QString>{Utf8(v1texts::kWrongPassword)});
    EXPECT_TRUE(login.isVisible());
    EXPECT_TRUE(login.findChild<QLineEdit*>(QStringLiteral("password"))->text().isEmpty());
    Type(login, "password", QStringLiteral("hemmelig"));
    Click(login, "ok");
    ASSERT_TRUE(WaitClosed(login));
    EXPECT_EQ(login.result(), int(QDialog::Accepted));

    auto dialog = OpenParameters(*record);
    Type(*dialog, "description", Utf8("Kælder v1"));
    Type(*dialog, "ip", QStringLiteral("192.0.2.88"));
    Type(*dialog, "port", QStringLiteral("7300"));
    Click(*dialog, "ok");
    ASSERT_TRUE(WaitClosed(*dialog));
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // The one prompt is the earlier wrong-password message; a successful save adds none.
    EXPECT_EQ(prompter.Shown().size(), 1u);
    dialog.reset();
    // "V1_PASSWORD/F" is the access question from AskForAccess; the two logins and the save follow
    // it in order.
    EXPECT_EQ(Received(kLocked),
              (QStringList{"V1_PASSWORD/F", "V1_PASSWORD/L wrong password", "V1_PASSWORD/L accepted",
                           "V1_SET_PARAMETERS applied description,gatewayAddress,ip,netmask,port"}));

    // A fresh search reads the gateway's new announcement. The description arrives in the record
    // as the byte \xE6, while it was typed from UTF-8 text.
    record = SearchAndSelect(kLocked);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_description, "K\xE6lder v1");
    EXPECT_EQ(record->GetIpText(), "192.0.2.88");
    EXPECT_EQ(record->m_port, 7300);
    EXPECT_EQ(record->GetNetmaskText(), "255.255.255.0");
}

TEST_F(V1ConfigNetns, ChangedPasswordLogsInAndTheOldOneNoLonger)
{
    const GatewayRecord* record = SearchAndSelect(kChange);
    ASSERT_NE(record, nullptr);
    auto dialog = OpenParameters(*record);
    dialogs.current = QStringLiteral("hemmelig");
    dialogs.next = QStringLiteral("ny kode");
    // The nested password dialog runs inside this click through DrivenV1Dialogs, so its prompt is
    // already there when Click returns.
    Click(*dialog, "changePassword");
    EXPECT_EQ(Texts(), std::vector<QString>{Utf8(v1texts::kChanged)});
    Click(*dialog, "cancel");
    dialog.reset();

    prompter.Clear();
    std::vector<int> results;
    for (const char* password : {"hemmelig", "ny kode"}) {
        CLogInDialog login({link, &prompter, nullptr}, record->GetMacText());
        login.show();
        Type(login, "password", Utf8(password));
        const size_t shown = prompter.Shown().size();
        Click(login, "ok");
        WaitUntil([&] { return !login.isVisible() || prompter.Shown().size() > shown; }, 3000);
        // -1 marks a login still open, that is, refused: the old password must fail and the new
        // one must be accepted.
        results.push_back(login.isVisible() ? -1 : login.result());
    }
    EXPECT_EQ(results, (std::vector<int>{-1, QDialog::Accepted}));
    EXPECT_EQ(Texts(), std::vector<QString>{Utf8(v1texts::kWrongPassword)});
    EXPECT_EQ(Received(kChange), (QStringList{"V1_PASSWORD/N applied password changed",
                                              "V1_PASSWORD/L wrong password", "V1_PASSWORD/L accepted"}));
}

TEST_F(V1ConfigNetns, PasswordRemovedAfterTheQuestionLeavesAnOpenGateway)
{
    const GatewayRecord* record = SearchAndSelect(kRemove);
    ASSERT_NE(record, nullptr);
    auto dialog = OpenParameters(*record);
    dialogs.current = QStringLiteral("hemmelig");
    dialogs.next = QString();
    // The queued Yes answers the removal question that an empty new password raises.
    prompter.PushAnswer(PromptAnswer::Yes);
    Click(*dialog, "changePassword");
    EXPECT_EQ(Texts(), (std::vector<QString>{Utf8(v1texts::kRemoveQuestion), Utf8(v1texts::kChanged)}));
    Click(*dialog, "cancel");
    dialog.reset();
    EXPECT_EQ(Received(kRemove), QStringList{"V1_PASSWORD/N applied password removed"});
    // After removal, the access question must report an open gateway.
    EXPECT_EQ(AskForAccess(kRemove), V1Access::Open);
}

TEST_F(V1ConfigNetns, KeyIsReadGeneratedAndSaved)
{
    const GatewayRecord* record = SearchAndSelect(kKey);
    ASSERT_NE(record, nullptr);
    auto dialog = OpenParameters(*record);
    QString generated;
    // The first round checks the value read from the gateway, generates a 16-character key and
    // saves it. The second round reads the saved key back and cancels.
    dialogs.duringKey = [&](CCryptographicKey& key) {
        ASSERT_TRUE(WaitUntil([&] { return !key.KeyEdit()->text().isEmpty(); }, 3000));
        EXPECT_EQ(key.KeyEdit()->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
        Click(key, "generate");
        generated = key.KeyEdit()->text();
        Click(key, "save");
    };
    Click(*dialog, "key");
    EXPECT_EQ(generated.size(), 16);
    EXPECT_EQ(Texts(), std::vector<QString>{Utf8(v1texts::kKeyChanged)});

    QString readBack;
    dialogs.duringKey = [&](CCryptographicKey& key) {
        WaitUntil([&] { return !key.KeyEdit()->text().isEmpty(); }, 3000);
        readBack = key.KeyEdit()->text();
        Click(key, "cancel");
    };
    Click(*dialog, "key");
    EXPECT_EQ(readBack, generated);
    Click(*dialog, "cancel");
    // Each key dialog logs in before reading, hence the two V1_PASSWORD/L entries, and only the
    // first round sets a key.
    EXPECT_EQ(Received(kKey), (QStringList{"V1_PASSWORD/L accepted", "V1_KEY/F", "V1_KEY/N applied key set",
                                           "V1_PASSWORD/L accepted", "V1_KEY/F"}));
}

// Gateway side: a simulator that never answers. The gateway was never listed nor selected: the
// dialog addresses it by its MAC. One silent resend, then the no-answer message.
TEST_F(V1ConfigNetns, SilentGatewayGivesTheNoAnswerMessageAndTheDialogStaysOpen)
{
    CLogInDialog login({link, &prompter, nullptr}, MacText(kLocked));
    login.show();
    Type(login, "password", QStringLiteral("hemmelig"));
    Click(login, "ok");
    // The wait is long enough for the first request, the single resend and the wait after it.
    ASSERT_TRUE(WaitUntil([&] { return !prompter.Shown().empty(); }, 8000));
    EXPECT_TRUE(prompter.Shown()[0].text.startsWith(QStringLiteral("Ingen svar fra gateway.")));
    EXPECT_EQ(prompter.Shown()[0].caption, QStringLiteral("Ingen forbindelse"));
    EXPECT_TRUE(login.isVisible());
    const QStringList received = Received(kLocked);
    // Two entries: the request and its one resend, both logins.
    ASSERT_EQ(received.size(), 2);
    for (const QString& request : received) {
        EXPECT_TRUE(request.startsWith(QStringLiteral("V1_PASSWORD/L"))) << request.toStdString();
    }
}

} // namespace
} // namespace quarnel::test

int main(int argc, char** argv)
{
    return quarnel::test::RunNetnsTests<QApplication>(argc, argv);
}
