// Every window and dialog on a small screen: it opens inside what the screen offers, with its
// buttons in sight, and scrolls where it cannot shrink. The screen comes from QUARNEL_TEST_SCREEN
// (WIDTHxHEIGHT, the available area), set per run by CTest.
#include "config/core/V1Dialogs.h"
#include "config/ui/CChangePassV2.h"
#include "config/ui/CChangeQNParamsDlg.h"
#include "config/ui/CCryptographicKey.h"
#include "config/ui/CEnterAccessCodeV2.h"
#include "config/ui/CLogInDialog.h"
#include "config/ui/CParamsSetupVer2.h"
#include "config/ui/CPasswordDlg.h"
#include "device/ComProtocolVer2.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/CSearchPromptDialog.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/QuarnelForm.h"
#include "FakedApplication.h"
#include "shell/CMainFrame.h"
#include "shell/CQNAbout.h"
#include "shell/CRevisionLog.h"
#include "support/FakeGatewayLink.h"

#include <functional>
#include <map>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

namespace {

class NoV1Dialogs final : public V1Dialogs
{
public:
    std::optional<std::string> LogIn(const std::string&) override { return std::nullopt; }
    bool ChangePassword(const std::string&) override { return false; }
    bool CryptographicKey(const std::string&, const std::string&) override { return false; }
};

// A v2 gateway with every text at its longest, as a real site has some.
GatewayRecordV2 LongV2(int variant)
{
    GatewayRecordV2 r;
    r.m_type = 3;
    r.m_variant = variant;
    r.m_mac = {0x00, 0x50, 0xC2, 0x11, 0x33, 0x6E};
    r.m_description = "Lager, port 2 ved rampen NORD 12";
    r.m_hostname = "RQ58-11336E";
    r.m_domain = "firma.local";
    r.m_staticIp = 0xC0A8010A;
    r.m_staticNetmask = 0xFFFFFF00;
    r.m_staticGateway = 0xC0A80101;
    r.m_port = 7211;
    return r;
}

// A site as installers name it: the longest type name, places with a number, three-digit
// addresses, uptimes of months.
std::vector<std::unique_ptr<GatewayRecord>> SiteRows()
{
    std::vector<std::unique_ptr<GatewayRecord>> rows;
    for (uint8_t n = 1; n <= 10; ++n) {
        auto v1 = V1Record(n, 0xC00002C8 + n, 89u * 86400u + 86399u);
        v1->m_description = "Personaleindgang 4";
        v1->m_netmask = 0xFFFFFF00;
        v1->m_gateway = 0xC00002FE;
        v1->m_port = 7211;
        v1->m_encryption = true;
        rows.push_back(std::move(v1));
        auto v2 = V2Record(n, n % 5);
        v2->m_description = "Trappeopgang B 7";
        v2->m_ip = 0xC00002DC + n;
        v2->m_idNumber = 65000;
        v2->m_uptime = 89u * 86400u + 86399u;
        rows.push_back(std::move(v2));
    }
    return rows;
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

    // Whether `widget`'s own buttons (not those of a scrolled part) lie whole inside its window.
    static void VerifyButtonsInSight(QWidget* window)
    {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window)) {
                continue;
            }
            bool scrolled = false;
            for (QWidget* up = button->parentWidget(); up != nullptr && up != window;
                 up = up->parentWidget()) {
                scrolled = scrolled || qobject_cast<QScrollArea*>(up) != nullptr;
            }
            if (scrolled) {
                continue;
            }
            const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
            QVERIFY2(window->rect().contains(inWindow),
                     qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5 outside the %6x%7 window")
                                    .arg(button->text())
                                    .arg(inWindow.x())
                                    .arg(inWindow.y())
                                    .arg(inWindow.width())
                                    .arg(inWindow.height())
                                    .arg(window->width())
                                    .arg(window->height())));
        }
    }

    static void VerifyFits(QWidget* window)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        const QRect available = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        QVERIFY2(available.contains(frame),
                 qPrintable(QStringLiteral("%1: frame %2,%3 %4x%5 on a %6x%7 screen")
                                .arg(window->metaObject()->className())
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(available.width())
                                .arg(available.height())));
        VerifyButtonsInSight(window);
        // Where a part scrolls, it scrolls down only, and nothing of it is cut at the side.
        for (const QScrollArea* area : window->findChildren<QScrollArea*>()) {
            QVERIFY2(!area->horizontalScrollBar()->isVisible(), window->metaObject()->className());
            QVERIFY2(area->widget()->width() <= area->viewport()->width(),
                     qPrintable(QStringLiteral("%1 wide in %2")
                                    .arg(area->widget()->width())
                                    .arg(area->viewport()->width())));
            // It scrolls only where the screen is too low for it.
            QVERIFY2(!area->verticalScrollBar()->isVisible() || frame.height() >= available.height() * 9 / 10,
                     qPrintable(QStringLiteral("scrolls at %1 high").arg(frame.height())));
        }
    }

private slots:
    void mainWindowFitsAndUsesTheHeight()
    {
        FakedApplication h;
        for (auto& record : SiteRows()) {
            h.app->View().AddOrReplaceDevice(std::move(record));
        }
        h.app->Form()->List().RebuildList();
        CMainFrame* frame = h.app->MainFrame();
        VerifyFits(frame);
        const QRect available = frame->screen()->availableGeometry();
        QVERIFY2(frame->frameGeometry().height() >= available.height() * 85 / 100,
                 qPrintable(QString::number(frame->frameGeometry().height())));
        // Twelve columns of a real site's texts need no sideways scrolling on a common screen.
        if (available.width() >= 1280) {
            QApplication::processEvents();
            QVERIFY2(!h.app->Form()->Table()->horizontalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("columns %1 wide, list %2")
                                    .arg(h.app->Form()->Table()->horizontalHeader()->length())
                                    .arg(h.app->Form()->Table()->viewport()->width())));
        }
    }

    void dialogsFit_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"v2", "v2 PT44-IP", "v2 filled", "v1", "v1 login", "v1 password", "v1 key",
                                 "v2 access code", "v2 password", "search", "about", "revision log"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void dialogsFit()
    {
        QFETCH(QString, dialog);
        ScriptedPrompter prompter;
        FakeGatewayLink link;
        FrameContext frames;
        NoV1Dialogs v1Dialogs;
        const V1DialogEnvironment v1{{&link, RetryPolicy{}, false, nullptr}, &prompter, &v1Dialogs};
        ParamsSetupVer2Environment v2;
        v2.link = &link;
        v2.frames = &frames;
        v2.prompter = &prompter;
        const std::string mac = "00:1a:58:11:33:6e";
        ChangeQNParamsInput input;
        input.description = "Personaleindgang, trappe B nord";
        input.ip = "192.168.100.107";
        input.netmask = "255.255.255.0";
        input.gateway = "192.168.100.254";
        input.macText = mac;
        input.port = 7211;

        const std::map<QString, std::function<QWidget*()>> make{
            {"v2", [&] { return new CParamsSetupVer2(LongV2(0), v2); }},
            {"v2 PT44-IP", [&] { return new CParamsSetupVer2(LongV2(4), v2); }},
            {"v2 filled", [&] { return new CParamsSetupVer2(LongV2(3), v2); }},
            {"v1", [&] { return new CChangeQNParamsDlg(v1, input); }},
            {"v1 login", [&] { return new CLogInDialog(v1, mac); }},
            {"v1 password", [&] { return new CPasswordDlg(v1, mac); }},
            {"v1 key", [&] { return new CCryptographicKey(v1, mac, "hemmelig"); }},
            {"v2 access code", [&] { return new CEnterAccessCodeV2(prompter); }},
            {"v2 password", [&] { return new CChangePassV2(prompter); }},
            {"search", [&] { return new CSearchPromptDialog; }},
            {"about",
             [&] {
                 return new CQNAbout({2024, 3, 5});
             }},
            {"revision log", [&] { return new CRevisionLog; }},
        };
        std::unique_ptr<QWidget> window(make.at(dialog)());
        VerifyFits(window.get());
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform takes its screen from a file; the screen has no task bar, so its
    // whole area is the available one.
    // "--screen WIDTHxHEIGHT", else QUARNEL_TEST_SCREEN, else the smallest screen, 1024x768:
    // programs run under wine do not see every variable CTest sets.
    std::vector<char*> args(argv, argv + argc);
    QByteArray screen = qEnvironmentVariable("QUARNEL_TEST_SCREEN", QStringLiteral("1024x768")).toLatin1();
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (qstrcmp(args[i], "--screen") == 0) {
            screen = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    const QList<QByteArray> size = screen.split('x');
    if (size.size() != 2) {
        std::fprintf(stderr, "give the screen as --screen WIDTHxHEIGHT or in QUARNEL_TEST_SCREEN\n");
        return 2;
    }
    // Made in the working folder and named relative to it: the platform's options are separated by
    // ':', which a Windows drive letter would break.
    QTemporaryDir dir(QStringLiteral("screen-fit-XXXXXX"));
    const QString config = QDir::current().relativeFilePath(QDir(dir.path()).filePath(QStringLiteral("screen.json")));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return 2;
    }
    file.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(QString::fromLatin1(size[0]), QString::fromLatin1(size[1]))
                   .toUtf8());
    file.close();
    // A "-platform" argument would override the environment: it gets the file too.
    QByteArray platform = "offscreen:configfile=" + QFile::encodeName(config);
    qputenv("QT_QPA_PLATFORM", platform);
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (qstrcmp(args[i], "-platform") == 0) {
            args[i + 1] = platform.data();
        }
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(count, args.data());
    TestScreenFit test;
    return QTest::qExec(&test, count, args.data());
}

#include "TestScreenFit.moc"
