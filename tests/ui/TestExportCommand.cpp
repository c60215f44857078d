// The "Eksporter liste..." command of the assembled main window: the file dialog offers CSV and
// JSON, and the file holds the rows the list shows (filters and sort order held) in the shared
// report writer's format; a file that cannot be written is reported. Fakes behind every seam; no
// socket is opened.
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/QuarnelForm.h"
#include "FakedApplication.h"
#include "host/FirewallCheck.h"
#include "shell/CMainFrame.h"
#include "shell/CQuarnelApp.h"
#include "shell/GatewayListExport.h"
#include "support/ScriptedPrompter.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Four gateways and a PT44-IP unit, which the list hides until its filter box is ticked.
struct Harness : FakedApplication
{
    Harness()
    {
        for (uint8_t n = 1; n <= 2; ++n) {
            app->View().AddOrReplaceDevice(V1Record(n));
            app->View().AddOrReplaceDevice(V2Record(n));
        }
        app->View().AddOrReplaceDevice(V2Record(9, 4));
        app->Form()->List().RebuildList();
        app->Form()->List().SortByColumn(COLUMN_DESCRIPTION);
    }

    // The MAC texts of the list's rows, top to bottom.
    QStringList ShownMacs() const
    {
        const QAbstractItemModel& model = *app->Form()->Table()->model();
        QStringList macs;
        for (int row = 0; row < model.rowCount(); ++row) {
            macs.append(model.index(row, COLUMN_MAC).data().toString());
        }
        return macs;
    }
};

// Triggers the export command and answers its file dialog with `filter` and `path`, as a user
// who picks the type and types the name would. False when no dialog came. Uses the names of the
// widgets inside Qt's own file dialog, which the offscreen platform always shows.
bool ExportThroughTheDialog(Harness& h, const QString& filter, const QString& path, QStringList* offered)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            seen = true;
            *offered = dialog->nameFilters();
            // The type through the dialog's own choice box, by keyboard, as a user picks it.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types != nullptr);
            while (types->currentText() != filter && types->currentIndex() + 1 < types->count()) {
                QTest::keyClick(types, Qt::Key_Down);
            }
            QCOMPARE(dialog->selectedNameFilter(), filter);
            // The name typed into the name field (a programmatic selectFile leaves a focused field
            // alone).
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            name->setText(path);
            static_cast<QDialog*>(dialog)->accept(); // Save, as a click on it
        }
    });
    poll.start();
    QTimer::singleShot(10000, &poll, &QTimer::stop);
    h.app->MainFrame()->ExportAction()->trigger();
    return seen;
}

} // namespace

class TestExportCommand final : public QObject
{
    Q_OBJECT

private slots:
    // The menu's entries are checked with the other menus (TestShell); here: Alt+F, E reaches the
    // export and no other entry.
    void everyFileMenuEntryHasAMnemonicOfItsOwn()
    {
        Harness h;
        QMenu* file = h.app->MainFrame()->menuBar()->actions().front()->menu();
        QVERIFY(file != nullptr);
        QVERIFY(file->actions().contains(h.app->MainFrame()->ExportAction()));
        QSet<QChar> mnemonics;
        for (const QAction* action : file->actions()) {
            const qsizetype amp = action->text().indexOf('&');
            if (amp >= 0) {
                const QChar key = action->text().at(amp + 1).toLower();
                QVERIFY2(!mnemonics.contains(key), qPrintable(action->text()));
                mnemonics.insert(key);
            }
        }
    }

    void csvHoldsTheShownRowsForADanishSpreadsheet()
    {
        Harness h;
        const QStringList shown = h.ShownMacs();
        QCOMPARE(shown.size(), 4);                                    // the PT44-IP unit is filtered out
        QCOMPARE(shown.front(), QStringLiteral("00:20:4a:00:01:01")); // "Dør 1", not the first by key
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.csv"));
        QStringList offered;
        QVERIFY(ExportThroughTheDialog(h, GatewayListExport::CSV_FILTER, path, &offered));
        QCOMPARE(offered, QStringList({GatewayListExport::CSV_FILTER, GatewayListExport::JSON_FILTER}));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFType;Beskrivelse;"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), shown.size() + 2); // header, rows, nothing after the last line end
        for (int row = 0; row < shown.size(); ++row) {
            const QStringList cells = lines[row + 1].split(';');
            QCOMPARE(cells.size(), GATEWAY_COLUMN_COUNT + 1);
            QCOMPARE(cells[COLUMN_MAC], shown[row]);
            QCOMPARE(cells.back(), QString::fromStdString(TestAdapter().name)); // where it answered
        }
        QVERIFY(lines.join('\n').contains(QStringLiteral("Dør 1"))); // UTF-8, not the wire's 1252
        QVERIFY(h.prompter.Shown().empty());
        // The status bar says where the list went.
        QCOMPARE(h.app->MainFrame()->statusBar()->currentMessage(),
                 QStringLiteral("Listen er eksporteret til %1").arg(QDir::toNativeSeparators(path)));
    }

    void jsonHoldsTheShownRowsInOrder()
    {
        Harness h;
        h.app->Form()->List().SortByColumn(COLUMN_DESCRIPTION); // the same column again: descending
        const QStringList shown = h.ShownMacs();
        QCOMPARE(shown.front(), QStringLiteral("00:20:4a:00:00:02")); // "Port 2" first
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site")); // the type comes from the filter
        QStringList offered;
        QVERIFY(ExportThroughTheDialog(h, GatewayListExport::JSON_FILTER, path, &offered));

        QFile file(path + QStringLiteral(".json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("{")); // JSON takes no byte order mark
        const QJsonArray gateways =
            QJsonDocument::fromJson(bytes).object()[QStringLiteral("gateways")].toArray();
        QCOMPARE(gateways.size(), shown.size());
        for (int row = 0; row < shown.size(); ++row) {
            QCOMPARE(gateways[row]
                         .toObject()[QStringLiteral("columns")]
                         .toObject()[QStringLiteral("MAC adresse")]
                         .toString(),
                     shown[row]);
            QCOMPARE(gateways[row].toObject()[QStringLiteral("adapter")].toString(),
                     QString::fromStdString(TestAdapter().name));
        }
    }

    void aFileThatCannotBeWrittenIsReportedInDanish()
    {
        Harness h;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mangler/site.csv"));
        GatewayListExport exporter(
            {[&h]() { return ShownRecords(h.app->View().Devices(), *h.app->Form()->Table()->model()); },
             {},
             &h.prompter,
             {}});
        QVERIFY(!exporter.WriteFile(path, OutputFormat::Csv));
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        QCOMPARE(h.prompter.Shown()[0].text, QStringLiteral("Listen kunne ikke eksporteres til filen '%1'.")
                                                 .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(h.prompter.Shown()[0].icon, PromptIcon::Error);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestExportCommand)
#include "TestExportCommand.moc"
