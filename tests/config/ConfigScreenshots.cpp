// Draws the v2 configuration dialogs offscreen into PNG files for a look by eye:
//   QT_QPA_PLATFORM=offscreen config_screenshots <directory>
// Nothing is sent: the dialogs run without a network sender.
#include "config/core/ParamsSetupVer2Logic.h"
#include "config/ui/CChangePassV2.h"
#include "config/ui/CEnterAccessCodeV2.h"
#include "config/ui/CParamsSetupVer2.h"
#include "device/ParameterElements.h"
#include "SaveScreenshot.h"
#include "support/ScriptedPrompter.h"
#include "support/V2Session.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

namespace {

using namespace quarnel;
using test::SaveScreenshot;

GatewayRecordV2 Gateway(int variant)
{
    GatewayRecordV2 r;
    r.m_type = 3;
    r.m_variant = variant;
    r.m_mac = {0x00, 0x50, 0xC2, 0x11, 0x33, 0x6E};
    r.m_description = "Lager, port 2 ved rampen NORD 12"; // 32 characters: the most it holds
    r.m_hostname = "RQ58-11336E";
    r.m_domain = "firma.local";
    r.m_regKind = REG_HOSTNAME;
    r.m_netFlags = 0xC0;
    r.m_staticIp = 0xC0A8010A;
    r.m_staticNetmask = 0xFFFFFF00;
    r.m_staticGateway = 0xC0A80101;
    r.m_dns1 = 0xC0A80101;
    r.m_dns2 = 0x08080808;
    r.m_port = 7211;
    return r;
}

bool ShootParamsDialog(const QString& path, int variant, bool filled)
{
    test::ScriptedPrompter prompter;
    GatewayRecordV2 record = Gateway(variant);
    ParamsSetupVer2Environment environment;
    environment.prompter = &prompter;
    environment.pcDnsServers = [] { return std::vector<std::string>{"192.168.1.1"}; };
    CParamsSetupVer2 dialog(record, environment);
    dialog.show();
    if (filled) {
        // A session reply without password, so the dialog fills its fields as it would on a real gateway.
        const auto reply = test::SessionReply(record.m_mac, {});
        dialog.OnV2Frame(reply.data(), reply.size());
    }
    return SaveScreenshot(dialog, path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    bool ok = ShootParamsDialog(dir.filePath(QStringLiteral("v2-dialog.png")), 0, true);
    ok &= ShootParamsDialog(dir.filePath(QStringLiteral("v2-dialog-pt44ip.png")), 4, true);
    ok &= ShootParamsDialog(dir.filePath(QStringLiteral("v2-dialog-opening.png")), 0, false);

    quarnel::test::ScriptedPrompter prompter;
    CEnterAccessCodeV2 accessCode(prompter);
    accessCode.CodeEdit()->setText(QStringLiteral("hemmelig"));
    ok &= SaveScreenshot(accessCode, dir.filePath(QStringLiteral("v2-access-code.png")));

    CChangePassV2 changePassword(prompter);
    changePassword.PasswordEdit()->setText(QStringLiteral("ny kode"));
    ok &= SaveScreenshot(changePassword, dir.filePath(QStringLiteral("v2-change-password.png")));
    return ok ? 0 : 1;
}
