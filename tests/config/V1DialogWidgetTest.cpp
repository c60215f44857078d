// The v1 dialogs' widgets offscreen: Enter presses only OK ("&Gem" in the key dialog), secret
// fields are masked, every field is named by its label, and a dialog receives its gateway's frames
// only while it is shown.
#include "config/core/V1Dialogs.h"
#include "config/ui/CChangeQNParamsDlg.h"
#include "config/ui/CCryptographicKey.h"
#include "config/ui/CLogInDialog.h"
#include "config/ui/CPasswordDlg.h"
#include "discovery/core/GatewayLink.h"
#include "support/FixedClock.h"
#include "support/ScriptedPrompter.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace quarnel::test {
namespace {

// Counts the subscriptions held and the frames sent; delivers nothing.
class FakeLink final : public GatewayLink
{
public:
    // Each call counts up, and the returned subscription carries a callback that counts back down,
    // so `subscriptions` is the number the tests read as still held; the handler is dropped, so no
    // frame ever reaches a dialog.
    FrameSubscription SubscribeGateway(const MacAddress&, GatewayFrameHandler) override
    {
        ++subscriptions;
        return FrameSubscription([this] { --subscriptions; });
    }
    // Each send is counted and reported as sent, so a dialog goes on as if the frame left; nothing
    // ever answers it.
    bool SendToGateway(const MacAddress&, const uint8_t*, size_t) override
    {
        ++sent;
        return true;
    }
    const Clock& LinkClock() const override { return clock; }

    int subscriptions = 0;
    int sent = 0;
    FixedClock clock;
};

// Every nested request is refused: LogIn gives no password, and the password and key requests
// report false.
class NoDialogs final : public V1Dialogs
{
public:
    std::optional<std::string> LogIn(const std::string&) override { return std::nullopt; }
    bool ChangePassword(const std::string&) override { return false; }
    bool CryptographicKey(const std::string&, const std::string&) override { return false; }
};

// `name` picks the dialog in Make and names the test instance; `enterTarget` is the object name of
// the button Enter must press; `secretFields` lists the object names of the fields that must be
// masked, and every other line edit must echo normally.
struct DialogCase
{
    const char* name;
    const char* enterTarget;
    std::vector<const char*> secretFields;
};

class V1DialogWidgets : public ::testing::TestWithParam<DialogCase>
{
protected:
    // Any name other than the three tested falls through to the key dialog, which is how the "key"
    // case reaches it; that dialog is given a fixed password.
    std::unique_ptr<QDialog> Make(const std::string& name)
    {
        const V1DialogEnvironment environment{{&link, RetryPolicy{1, 3000}, false, nullptr}, &prompter, &dialogs};
        const std::string mac = "00:1a:58:00:01:02";
        if (name == "parameters") {
            ChangeQNParamsInput input;
            input.macText = mac;
            input.port = 7211;
            return std::make_unique<CChangeQNParamsDlg>(environment, input);
        }
        if (name == "login") {
            return std::make_unique<CLogInDialog>(environment, mac);
        }
        if (name == "password") {
            return std::make_unique<CPasswordDlg>(environment, mac);
        }
        return std::make_unique<CCryptographicKey>(environment, mac, "hemmelig");
    }

    FakeLink link;
    ScriptedPrompter prompter;
    NoDialogs dialogs;
};

TEST_P(V1DialogWidgets, EnterPressesOnlyTheDefaultButton)
{
    std::unique_ptr<QDialog> dialog = Make(GetParam().name);
    dialog->show();
    auto* target = dialog->findChild<QPushButton*>(QString::fromLatin1(GetParam().enterTarget));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isDefault());
    // This spy lives for the whole test, so its count adds up across every focused button and the
    // field below.
    QSignalSpy pressed(target, &QPushButton::clicked);
    int expected = 0;
    // For each other button, Enter pressed while it has focus must click the target and not the
    // button itself; `expected` rises by one per button, so a missed or doubled click shows in the
    // count.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button == target) {
            continue;
        }
        SCOPED_TRACE(button->text().toStdString());
        // A button that is auto-default would take Enter for itself when focused, which is what
        // the click counts below would catch.
        EXPECT_FALSE(button->autoDefault());
        QSignalSpy other(button, &QPushButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(other.count(), 0);
        EXPECT_EQ(pressed.count(), ++expected);
        // Clearing keeps prompts from one round out of the next.
        prompter.Clear();
    }
    // From a field as well.
    if (QLineEdit* field = dialog->findChild<QLineEdit*>()) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(pressed.count(), expected + 1);
    }
}

TEST_P(V1DialogWidgets, SecretsAreMaskedAndEveryFieldHasItsLabel)
{
    std::unique_ptr<QDialog> dialog = Make(GetParam().name);
    // Each line edit must be masked exactly when its object name is listed, must have an
    // accessible name, and must be the buddy of at least one label.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const bool secret = std::any_of(GetParam().secretFields.begin(), GetParam().secretFields.end(),
                                        [&](const char* name) { return edit->objectName() == name; });
        EXPECT_EQ(edit->echoMode() == QLineEdit::Password, secret);
        EXPECT_FALSE(edit->accessibleName().isEmpty());
        bool labelled = false;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // One matching label is enough; several are accepted.
            labelled |= label->buddy() == edit;
        }
        EXPECT_TRUE(labelled);
    }
}

TEST_P(V1DialogWidgets, ReceivesOnlyWhileShown)
{
    // This subscription stands for the window beneath, so the counts are 1 before show, 2 while
    // shown, and 1 again after Escape hides the dialog, leaving the outer one untouched.
    const FrameSubscription outer = link.SubscribeGateway(MacAddress{}, {}); // the dialog it opened over
    std::unique_ptr<QDialog> dialog = Make(GetParam().name);
    // Building the dialog must not subscribe; only showing it does.
    EXPECT_EQ(link.subscriptions, 1);
    dialog->show();
    EXPECT_EQ(link.subscriptions, 2);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(link.subscriptions, 1);
}

// Which gateway the parameter dialog edits: its MAC address, read-only, named by its label.
TEST(V1ParameterDialog, ShowsTheGatewaysMacAddress)
{
    FakeLink link;
    ScriptedPrompter prompter;
    NoDialogs dialogs;
    ChangeQNParamsInput input;
    input.macText = "00:1a:58:00:01:02";
    input.port = 7211;
    CChangeQNParamsDlg dialog({{&link, RetryPolicy{}, false, nullptr}, &prompter, &dialogs}, input);
    // The field is found by its object name; its accessible name must be exactly the label's text.
    auto* mac = dialog.findChild<QLineEdit*>(QStringLiteral("mac"));
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(mac->text(), QStringLiteral("00:1a:58:00:01:02"));
    EXPECT_TRUE(mac->isReadOnly());
    EXPECT_EQ(mac->accessibleName(), QStringLiteral("MAC-adresse"));
}

// The note beside the description says "(Max 32 tegn)" as it always has, but the gateway keeps a
// zero byte after the text: the field takes 31 characters, and a full field is sent.
TEST(V1ParameterDialog, TheDescriptionFieldTakesWhatOkSends)
{
    FakeLink link;
    ScriptedPrompter prompter;
    NoDialogs dialogs;
    ChangeQNParamsInput input;
    input.macText = "00:1a:58:00:01:02";
    input.ip = "10.0.0.5";
    input.netmask = "255.255.255.0";
    input.gateway = "10.0.0.1";
    input.port = 7211;
    CChangeQNParamsDlg dialog({{&link, RetryPolicy{}, false, nullptr}, &prompter, &dialogs}, input);
    dialog.show();
    auto* description = dialog.findChild<QLineEdit*>(QStringLiteral("description"));
    ASSERT_NE(description, nullptr);
    // Forty key presses leave thirty-one characters, so the field stops at the limit without
    // rejecting the whole entry.
    QTest::keyClicks(description, QString(40, QLatin1Char('x')));
    EXPECT_EQ(description->text(), QString(31, QLatin1Char('x')));
    bool noted = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        noted |= label->text() == QStringLiteral("(Max 32 tegn)");
    }
    EXPECT_TRUE(noted);

    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    // With valid addresses and a full description, OK must send one frame and raise no prompt; the
    // streamed text is evaluated only when the check fails, so front() is read only when a prompt
    // exists.
    ok->click();
    EXPECT_EQ(link.sent, 1);
    EXPECT_TRUE(prompter.Shown().empty()) << prompter.Shown().front().text.toStdString();
}

// The key dialog's default button is "save"; only the login and password dialogs have masked
// fields. The name generator gives instance names such as …/login.
INSTANTIATE_TEST_SUITE_P(
    All, V1DialogWidgets,
    ::testing::Values(DialogCase{"parameters", "ok", {}}, DialogCase{"login", "ok", {"password"}},
                      DialogCase{"password", "ok", {"currentPassword", "newPassword", "confirmPassword"}},
                      DialogCase{"key", "save", {}}),
    [](const ::testing::TestParamInfo<DialogCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace quarnel::test

int main(int argc, char** argv)
{
    // Widgets need a QApplication before any is built; its event loop is never run, because QTest
    // sends the events directly.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
