// Draws the v1 configuration dialogs into PNG files for a look by eye:
//   V1ConfigScreenshots <directory>   (offscreen, or on a virtual display in the test network)
// Nothing is sent: the dialogs run over a link that drops what they send.
#include "config/core/V1Dialogs.h"
#include "config/ui/CChangeQNParamsDlg.h"
#include "config/ui/CCryptographicKey.h"
#include "config/ui/CLogInDialog.h"
#include "config/ui/CPasswordDlg.h"
#include "discovery/core/GatewayLink.h"
#include "SaveScreenshot.h"
#include "support/FixedClock.h"
#include "support/ScriptedPrompter.h"

#include <cstdio>
#include <functional>
#include <QApplication>
#include <QDir>
#include <QLineEdit>

namespace {

using namespace quarnel;
using test::SaveScreenshot;

// The dialogs' link: subscribing hands back an empty subscription, and every send reports success
// but goes nowhere, so no frame ever reaches a gateway and no answer ever comes back.
class QuietLink final : public GatewayLink
{
public:
    FrameSubscription SubscribeGateway(const MacAddress&, GatewayFrameHandler) override { return {}; }
    bool SendToGateway(const MacAddress&, const uint8_t*, size_t) override { return true; }
    const Clock& LinkClock() const override { return m_clock; }

private:
    test::FixedClock m_clock;
};

// Declines every nested dialog a v1 dialog may open: LogIn gives no password, and ChangePassword
// and CryptographicKey both return false.
class NoDialogs final : public V1Dialogs
{
public:
    std::optional<std::string> LogIn(const std::string&) override { return std::nullopt; }
    bool ChangePassword(const std::string&) override { return false; }
    bool CryptographicKey(const std::string&, const std::string&) override { return false; }
};

// Sets the text of the line edit whose object name is `field`, the way a user typing into it
// would; the dialog must have an edit of that name.
void Type(QWidget& dialog, const char* field, const QString& text)
{
    dialog.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The pictures go to the directory given as the first argument, or to the working directory
    // when none is given.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QuietLink link;
    test::ScriptedPrompter prompter;
    NoDialogs dialogs;
    // One environment serves all four dialogs: the quiet link, the scripted prompter and
    // NoDialogs.
    const V1DialogEnvironment environment{{&link, RetryPolicy{}, false, nullptr}, &prompter, &dialogs};
    const std::string mac = "00:1a:58:11:33:6e";

    ChangeQNParamsInput input;
    input.description = "Lager, port 2 ved rampen";
    input.ip = "192.168.1.107";
    input.netmask = "255.255.255.0";
    input.gateway = "192.168.1.1";
    input.macText = mac;
    input.port = 7211;
    CChangeQNParamsDlg parameters(environment, input);
    // ok gathers the result of every save with &=, so a failed write still lets the later pictures
    // be written, and the exit status is 1 if any one of them failed.
    bool ok = SaveScreenshot(parameters, dir.filePath(QStringLiteral("v1-dialog.png")));

    CLogInDialog login(environment, mac);
    // The log-in and password dialogs are filled by object name before the grab, so their pictures
    // show typed text.
    ok &= SaveScreenshot(login, dir.filePath(QStringLiteral("v1-login.png")),
               [&] { Type(login, "password", QStringLiteral("hemmelig")); });

    CPasswordDlg password(environment, mac);
    ok &= SaveScreenshot(password, dir.filePath(QStringLiteral("v1-change-password.png")), [&] {
        Type(password, "currentPassword", QStringLiteral("hemmelig"));
        Type(password, "newPassword", QStringLiteral("ny kode"));
    });

    CCryptographicKey key(environment, mac, "hemmelig", nullptr, [] { return 0x2F3A17C5u; });
    // The key dialog's entry is reached through KeyEdit() rather than by object name.
    ok &= SaveScreenshot(key, dir.filePath(QStringLiteral("v1-key.png")),
               [&] { key.KeyEdit()->setText(QStringLiteral("qHfTmzKcWaPbRnXe")); });
    return ok ? 0 : 1;
}
