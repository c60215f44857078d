// Takes pictures of the real windows for review and for the documentation: the main window
// with the gateways that answered, the progress dialog, the context menu, the file menu, the
// about box and the revision log. It opens the application's real sockets, so it runs only
// inside the private test network (tests/netns/netns-run --gui ...).
//
//   quarnel-ui-screenshots OUTPUT_DIR
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/CSearchPromptDialog.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "gatewaysim/guard/NetnsGuard.h"
#include "shell/BuildDate.h"
#include "shell/CMainFrame.h"
#include "shell/CQNAbout.h"
#include "shell/CQuarnelApp.h"
#include "shell/CRevisionLog.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <string>

using namespace quarnel;

namespace {

void Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void Save(QWidget* widget, const QDir& directory, const char* name)
{
    const QString path = directory.filePath(QString::fromUtf8(name));
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    std::string why;
    if (!InHarnessNamespace(&why)) {
        std::fprintf(stderr, "quarnel-ui-screenshots: refusing to open sockets here: %s\n", why.c_str());
        return 2;
    }
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarnel-ui-screenshots OUTPUT_DIR\n");
        return 2;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Halmor Quarnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quarnel"));
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    directory.mkpath(QStringLiteral("."));

    AppSeams seams;
    seams.runSearchPrompt = [&directory](QWidget* parent) {
        CSearchPromptDialog dialog(parent);
        QTimer::singleShot(500, &dialog, [&]() { Save(&dialog, directory, "progress-dialog.png"); });
        return dialog.exec() == QDialog::Accepted;
    };
    CQuarnelApp app(std::move(seams));
    app.InitInstance();
    CMainFrame* frame = app.MainFrame();
    QuarnelForm* form = app.Form();
    Wait(700); // refresh ticks after the last replies

    // A selected row, as after a click.
    const int rows = form->List().Model().rowCount();
    std::printf("rows: %d\n", rows);
    if (rows > 2) {
        form->Table()->selectRow(2);
    }
    // Tall enough to show every row (the window may grow; it never shrinks below its first size).
    CListCtrlEx* table = form->Table();
    const int hidden = table->verticalHeader()->length() - table->viewport()->height();
    if (hidden > 0) {
        frame->resize(frame->width(), frame->height() + hidden + 2);
    }
    Wait(100);
    Save(frame, directory, "main-window.png");

    form->ShowContextMenu(form->Table()->visualRect(form->List().Model().index(2, 1)).center());
    Wait(100);
    Save(form->ContextMenu(), directory, "context-menu.png");
    form->ContextMenu()->hide();

    QMenu* fileMenu = frame->menuBar()->actions().front()->menu();
    fileMenu->popup(frame->mapToGlobal(QPoint(0, frame->menuBar()->height())));
    Wait(100);
    Save(fileMenu, directory, "file-menu.png");
    fileMenu->hide();

    form->List().SortByColumn(COLUMN_IP);
    form->List().SortByColumn(COLUMN_IP);
    Wait(50);
    Save(frame, directory, "main-window-sorted-by-ip-descending.png");

    // What a command just did, in the status bar.
    frame->ShowDone(
        QStringLiteral("Listen er eksporteret til %1")
            .arg(QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("gateways.csv")))));
    Wait(100);
    Save(frame, directory, "main-window-status-done.png");

    // The print preview as it opens: its own size and zoom, then closed.
    QTimer::singleShot(1500, frame, [&directory]() {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            Save(preview, directory, "print-preview.png");
            preview->close();
        }
    });
    frame->PrintPreviewAction()->trigger();

    CQNAbout about(BuildDate, frame);
    about.show();
    Wait(100);
    Save(&about, directory, "about.png");
    about.close();

    CRevisionLog log(frame);
    log.show();
    Wait(100);
    Save(&log, directory, "revision-log.png");
    log.resize(log.width() + 300, log.height() + 150);
    Wait(100);
    Save(&log, directory, "revision-log-larger.png");
    log.close();
    return 0;
}
