// The print commands of the assembled main window: Ctrl+P opens the print dialog without page
// range or selection, the preview shows the report's pages, and the report reads the list and the
// "Denne PC" texts as the window shows them. Fakes behind every seam; no socket is opened.
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/QuarnelForm.h"
#include "FakedApplication.h"
#include "host/FirewallCheck.h"
#include "shell/CMainFrame.h"
#include "shell/CQuarnelApp.h"
#include "shell/print/ReportSource.h"
#include "support/ScriptedPrompter.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace quarnel;
using namespace quarnel::test;

namespace {

struct Harness : FakedApplication
{
    // Fills the view with `gateways` records, then rebuilds the list once so that the table model
    // the tests read holds all of them.
    explicit Harness(int gateways)
    {
        // Even indices get a v1 record and odd ones a v2 record. With 3 gateways, n = 0 and 2 are
        // v1 and n = 1 is v2, so both kinds reach the report. The index is cast to uint8_t, which
        // the 200 used here fits.
        for (int n = 0; n < gateways; ++n) {
            app->View().AddOrReplaceDevice(n % 2 == 0 ? V1Record(static_cast<uint8_t>(n))
                                                      : V2Record(static_cast<uint8_t>(n)));
        }
        app->Form()->List().RebuildList();
    }
};

// Waits for the modal dialog of type T that `trigger` opens, hands it to `inspect`, then closes it.
template <typename T>
bool WithModalDialog(const std::function<void()>& trigger, const std::function<void(T&)>& inspect)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        // Runs inside the dialog's own event loop: `trigger` blocks in the modal call, and this
        // timer still fires there.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `inspect` so that no second timeout re-enters the handler while the
            // dialog is being read.
            poll.stop();
            seen = true;
            inspect(*dialog);
            // Rejecting ends the modal loop, so `trigger` returns. This still runs when a failed
            // QCOMPARE returns early from `inspect`.
            dialog->reject();
        }
    });
    poll.start();
    // After 10 seconds with no dialog of type T, polling stops and `seen` stays false.
    QTimer::singleShot(10000, &poll, &QTimer::stop);
    trigger();
    return seen;
}

} // namespace

class TestPrintCommands final : public QObject
{
    Q_OBJECT

private slots:
    void reportReadsTheListAndThePcFieldsAsShown()
    {
        Harness h(3);
        QuarnelForm& form = *h.app->Form();
        // Sorted first, so the row-by-row comparison below shows that the report follows the
        // table's displayed order.
        form.List().SortByColumn(COLUMN_DESCRIPTION);
        const ReportContent content = ReadReportContent(h.app->View(), *form.Table()->model());
        QCOMPARE(content.pcName, form.PcNameField()->text());
        QCOMPARE(content.ipAddress, form.IpField()->text());
        QCOMPARE(content.netmask, form.NetmaskField()->text());
        QCOMPARE(content.gatewayAddress, form.GatewayField()->text());
        // Pins one concrete value, so an empty field and an empty report cannot pass the equality
        // checks above.
        QCOMPARE(content.ipAddress, QStringLiteral("192.0.2.1"));
        QCOMPARE(content.headers.size(), 12);
        QCOMPARE(content.headers[COLUMN_MAC], QStringLiteral("MAC adresse"));
        const QAbstractItemModel& model = *form.Table()->model();
        QCOMPARE(content.rows.size(), size_t(3));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 12; ++c) {
                QCOMPARE(content.rows[r][c], model.index(r, c).data().toString());
            }
        }
    }

    void ctrlPOpensThePrintDialogWithoutPageRangeOrSelection()
    {
#ifdef Q_OS_WIN
        // QSKIP ends the test here on Windows, so nothing below runs.
        QSKIP("Windows shows its own print dialog, which is no Qt widget to find");
#endif
        Harness h(3);
        CMainFrame& frame = *h.app->MainFrame();
        QVERIFY(frame.PrintAction()->isEnabled());
        QCOMPARE(frame.PrintAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        // The Ctrl+P key click only reaches the shortcut once the frame is the active window.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Both flags start true, so a dialog that never reached `inspect` fails the checks below.
        bool pageRange = true;
        bool selection = true;
        const bool opened = WithModalDialog<QPrintDialog>(
            [&frame]() { QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier); },
            [&](QPrintDialog& dialog) {
                pageRange = dialog.testOption(QAbstractPrintDialog::PrintPageRange);
                selection = dialog.testOption(QAbstractPrintDialog::PrintSelection);
                QCOMPARE(dialog.printer()->pageLayout().orientation(), QPageLayout::Landscape);
                QCOMPARE(dialog.printer()->docName(), QStringLiteral("Ukendt"));
            });
        QVERIFY(opened);
        QVERIFY(!pageRange);
        QVERIFY(!selection);
        // The dialog was rejected, so no prompt may mention printing.
        for (const PromptMessage& shown :
             h.prompter.Shown()) { // cancelled: nothing printed, nothing reported
            QVERIFY2(!shown.text.contains(QStringLiteral("Udskrift")), qPrintable(shown.text));
        }
    }

    void previewShowsEveryPageOfALongList()
    {
        Harness h(200);
        // Stays 0 if the preview never opens, which also fails the page check.
        int pages = 0;
        const bool opened = WithModalDialog<QPrintPreviewDialog>(
            [&h]() { h.app->MainFrame()->PrintPreviewAction()->trigger(); },
            [&pages](QPrintPreviewDialog& dialog) {
                const auto* preview = dialog.findChild<QPrintPreviewWidget*>();
                QVERIFY(preview != nullptr);
                pages = preview->pageCount();
                // Named for what it shows, readable at once: most of the screen, page as wide as it.
                QCOMPARE(dialog.printer()->docName(), QStringLiteral("Gateway konfiguration"));
                QVERIFY2(dialog.windowTitle().contains(QStringLiteral("Gateway konfiguration")),
                         qPrintable(dialog.windowTitle()));
                QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
                const QRect screen = dialog.screen()->availableGeometry();
                // Integer arithmetic: on a 1024x768 screen the dialog must be at least 819x614.
                QVERIFY2(dialog.width() >= screen.width() * 8 / 10 &&
                             dialog.height() >= screen.height() * 8 / 10,
                         qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
            });
        QVERIFY(opened);
        // At about 40 rows a page, 200 rows give five pages.
        QVERIFY2(pages >= 5, qPrintable(QString::number(pages))); // about 40 rows a page
    }
};

QTEST_MAIN(TestPrintCommands)
#include "TestPrintCommands.moc"
