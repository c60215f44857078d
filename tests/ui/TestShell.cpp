// The shell's own pieces: build date, about box, revision log, progress dialog, single
// instance and the main window's commands.
#include "discovery/ui/CSearchPromptDialog.h"
#include "discovery/ui/MessageBoxPrompter.h"
#include "shell/AccessibleWindowsLog.h"
#include "shell/BuildDate.h"
#include "shell/CMainFrame.h"
#include "shell/CQNAbout.h"
#include "shell/CRevisionLog.h"
#include "shell/RevisionLogText.h"
#include "shell/SingleInstance.h"

#include <memory>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <vector>

using namespace quarnel;

// Qt Test fixture for the shell. Each private slot is a test case, and a slot ending in _data
// supplies the rows that QFETCH reads in the slot of the same name without the suffix. The tests
// cover build-date parsing, the about box, the revision log, the progress dialog, single-instance
// locking, the main window's commands, the accessibility log and message box text.
class TestShell final : public QObject
{
    Q_OBJECT

private slots:
    void buildDateParses_data()
    {
        // Each row gives the raw date text and the expected parts. -1 in all three parts means the
        // text must be rejected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("compiler form") << "Jun 12 2020" << 2020 << 6 << 12;
        QTest::newRow("space-padded day") << "Jan  2 2021" << 2021 << 1 << 2;
        QTest::newRow("leap day") << "Feb 29 2024" << 2024 << 2 << 29;
        // Month names are also accepted in Danish and without capitals, so "Okt" and "maj" must
        // parse like their English forms.
        QTest::newRow("Danish month") << "Okt 5 2020" << 2020 << 10 << 5;
        QTest::newRow("Danish May") << "maj 17 2019" << 2019 << 5 << 17;
        // A day that does not exist in its month is rejected, while the leap day above is
        // accepted.
        QTest::newRow("no such day") << "Feb 30 2020" << -1 << -1 << -1;
        QTest::newRow("no month") << "Foo 12 2020" << -1 << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1 << -1;
    }
    void buildDateParses()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        // ParseBuildDate takes a std::string_view, so the QString is encoded as UTF-8 and viewed
        // through its byte length rather than its character count.
        const QByteArray bytes = text.toUtf8();
        // Records are compared whole, so a failed parse must set all three fields to -1, not just
        // one.
        QCOMPARE(ParseBuildDate(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))),
                 (BuildDateRecord{year, month, day}));
    }

    void aboutBoxShowsTheRevision_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("revision");
        QTest::newRow("two-digit month and day") << 2020 << 6 << 12 << "2020-06-12";
        // A record of -1s stands for an unreadable build date, and the label then shows the
        // fallback word instead of a date.
        QTest::newRow("unreadable") << -1 << -1 << -1 << "Ukendt";
    }
    void aboutBoxShowsTheRevision()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, revision);
        // The record is passed straight in, so the label text follows only from these three
        // numbers. With 6 and 12, the month and day are zero-padded to two digits.
        CQNAbout about({year, month, day});
        QCOMPARE(about.windowTitle(), QStringLiteral("Om Quarnel"));
        QCOMPARE(about.RevisionLabel()->text(), revision);
        QStringList texts;
        // The fixed captions are searched among all child labels, so the test does not depend on
        // their layout order.
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        QVERIFY(texts.contains(QStringLiteral("Quarnel Version 1.0")));
        QVERIFY(texts.contains(QStringLiteral("Revision: ")));
        const auto ok = about.findChild<QPushButton*>();
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        // The OK button must be the default, so Enter closes the box.
        QVERIFY(ok->isDefault());
    }

    void revisionLogMakesExactlyTheSixDatesBold()
    {
        const RevisionLogContent content = BuildRevisionLogText();
        // The generated text uses CRLF line ends, as both the start and the end checks show.
        QVERIFY(content.text.startsWith(
            QStringLiteral("Revisionslog for Quarnel og RQ58\r\n\r\n2002-03-25   (RQ58)")));
        QVERIFY(content.text.endsWith(QStringLiteral("forsøges det at åbne den.\r\n")));

        CRevisionLog log;
        QCOMPARE(log.windowTitle(), QStringLiteral("Revisionslog"));
        QStringList bold;
        QString regularSample;
        // Walks every block and fragment of the rendered document. Text with the same format forms
        // one fragment, so each bold run arrives as a single string, in document order.
        for (QTextBlock block = log.TextField()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().fontWeight() == QFont::Bold) {
                    bold.append(fragment.text());
                } else {
                    regularSample += fragment.text();
                }
            }
        }
        // Only the six entry-heading dates may be bold, and in this order; any extra bold run or a
        // split run fails the comparison.
        QCOMPARE(bold, (QStringList{"2002-03-25", "2002-06-04", "2002-10-08", "2003-01-22", "2014-05-28",
                                    "2019-09-03"}));
        QVERIFY(regularSample.contains(QStringLiteral("   (Quarnel og RQ58 v2)")));
        // The same date also appears inside running text, where it must keep the regular weight.
        QVERIFY(regularSample.contains(
            QStringLiteral("er ældre end 2003-01-22, kommer"))); // a date in the text stays regular
        QVERIFY(log.TextField()->isReadOnly());
        // The field is read-only but must still allow keyboard selection, so text can be copied.
        QVERIFY(log.TextField()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }

    void revisionLogKeepsOkCentredAtTheBottom()
    {
        CRevisionLog log;
        log.show();
        // Sizes are chosen to be large, small and odd-width, so centring is also checked when the
        // width cannot split evenly.
        for (const QSize size : {QSize(900, 700), QSize(420, 300), QSize(1301, 555)}) {
            log.resize(size);
            // Lets pending resize and layout events run before the geometry is read.
            QTest::qWait(0);
            const QRect text = log.TextField()->geometry();
            const QRect ok = log.OkButton()->geometry();
            // The text field's left offset is taken as the dialog's margin, and every other gap
            // must equal it.
            const int margin = text.left();
            // A tolerance of one pixel allows for odd widths. At width 1301 the half-width rounds
            // down to 650.
            QVERIFY(qAbs(ok.center().x() - log.width() / 2) <= 1);
            // QRect::bottom() is top + height - 1, hence the extra -1. If the height is 300 and
            // the button's bottom is 287, the gap is 12, which must match the margin.
            QCOMPARE(log.height() - ok.bottom() - 1, margin);
            QCOMPARE(log.width() - text.right() - 1, margin);
            QCOMPARE(ok.top() - text.bottom() - 1, margin);
        }
    }

    void progressDialogClosesItselfWithOkAfterFiftyTicks()
    {
        CSearchPromptDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Søg efter gateways"));
        // A maximum of 50 ticks at the 20 ms interval gives the dialog about one second of running
        // time.
        QCOMPARE(dialog.ProgressBar()->maximum(), 50);
        QCOMPARE(dialog.TickTimer()->interval(), 20);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        // Ticks are driven by hand instead of by the timer, so the count is exact.
        for (int tick = 0; tick < 49; ++tick) {
            dialog.Tick();
        }
        // After 49 ticks the bar shows 48 and the dialog is still open.
        QCOMPARE(dialog.ProgressBar()->value(), 48);
        QVERIFY(finished.isEmpty());
        // The 50th tick must finish the dialog exactly once, accepted, and stop its timer.
        dialog.Tick();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.TickTimer()->isActive());
    }

    void progressDialogRunsOnItsOwnTimer()
    {
        CSearchPromptDialog dialog;
        QElapsedTimer clock;
        clock.start();
        // exec() runs the event loop, so here the dialog's own timer drives the ticks.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // 50 ticks × 20 ms is 1000 ms; the lower bound of 900 leaves room for timer slack.
        QVERIFY(clock.elapsed() >= 900);
    }

    void progressDialogEndsWithCancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close box") << false;
    }
    void progressDialogEndsWithCancel()
    {
        QFETCH(bool, escape);
        CSearchPromptDialog dialog;
        // The cancel happens from inside exec()'s event loop, 100 ms in, well before the dialog
        // would close by itself.
        QTimer::singleShot(100, &dialog, [&dialog, escape]() {
            if (escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                dialog.close();
            }
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // Cancelling must also stop the tick timer.
        QVERIFY(!dialog.TickTimer()->isActive());
    }

    void secondInstanceAsksTheFirstToRaiseAndStops()
    {
#ifdef Q_OS_WIN
        QSKIP("one thread serving and calling a named pipe: under wine the tryout starts a second process "
              "instead");
#endif
        QTemporaryDir directory;
        SingleInstance first(directory.path());
        QVERIFY(first.Claim());
        // The spy is attached only after the first claim, so it counts only requests from later
        // instances.
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);

        // Starts as true so the check below fails if the second claim never runs.
        bool secondClaimed = true;
        SingleInstance second(directory.path());
        // The first answers from the event loop, as it would in its own process.
        QTimer::singleShot(0, [&]() { secondClaimed = second.Claim(2000); });
        // raised.wait spins the event loop, which is where the queued second claim runs and where
        // the first instance serves it.
        QVERIFY(raised.wait(3000));
        QVERIFY(!secondClaimed);
        // Exactly one raise request per refused instance.
        QCOMPARE(raised.count(), 1);
    }

    void strangersOnTheSocketAreIgnored()
    {
        QTemporaryDir directory;
        SingleInstance first(directory.path());
        QVERIFY(first.Claim());
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
        QLocalSocket stranger;
        stranger.connectToServer(first.ServerPath());
        QVERIFY(stranger.waitForConnected(1000));
        // A line the server does not recognise as a request.
        stranger.write("lower\n");
        stranger.flush();
        // The server must drop the unknown client, and that must not raise the window.
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised.count(), 0);
    }

    void damagedOrOrphanedLockIsTakenOver_data()
    {
        // Each row is the raw content of a lock file left behind before the claim.
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\xff\xfe garbage\n");
        QTest::newRow("no process id") << QByteArray("quarnel\n");
        QTest::newRow("negative process id") << QByteArray("-5\nquarnel\n\n");
        // The highest process id Linux can hand out, far beyond any running one.
        QTest::newRow("owner not running") << QByteArray("4194304\nquarnel\n\n");
    }

    void damagedOrOrphanedLockIsTakenOver()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows keeps no lock file: the lock is a named mutex");
#endif
        QFETCH(QByteArray, lock);
        QTemporaryDir directory;
        SingleInstance instance(directory.path());
        // The file is written at the instance's own lock path before Claim, so Claim finds it
        // already there.
        QFile file(instance.LockPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lock);
        file.close();
        QVERIFY(instance.Claim(200));
        // Taking over a stale lock is not an error, so no problem text may be left.
        QVERIFY(instance.Problem().isEmpty());

        SingleInstance second(directory.path());
        QVERIFY(!second.Claim(0)); // and it is a real lock now
    }

    void anInstanceThatCannotStartSaysWhy()
    {
        QTemporaryDir directory;
        // A regular file named "file" blocks the runtime directory "file/runtime" from ever being
        // created.
        QFile blocker(directory.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SingleInstance instance(directory.filePath(QStringLiteral("file/runtime")));
        QVERIFY(!instance.Claim(200));
        // The failure reason must be readable through Problem() after Claim fails.
        QVERIFY(instance.Problem().contains(QStringLiteral("kan ikke starte")));

        // A running instance that does not answer is named too.
        QTemporaryDir other;
        SingleInstance first(other.path());
        QVERIFY(first.Claim());
        // Deleting the socket file leaves the lock held with no one answering on it.
        QFile::remove(first.ServerPath());
        SingleInstance second(other.path());
        QVERIFY(!second.Claim(200));
        QVERIFY(second.Problem().contains(QStringLiteral("svarer ikke")));
    }

    void idleConnectionsAreBoundedAndTimeOut()
    {
#ifdef Q_OS_WIN
        QSKIP("a named pipe is no file to look for");
#endif
        QTemporaryDir directory;
        SingleInstance first(directory.path());
        QVERIFY(first.Claim());
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        // Opens three times the connection limit without sending anything, to check that the
        // server caps idle clients.
        for (int i = 0; i < 3 * SingleInstance::MAX_CONNECTIONS; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(first.ServerPath());
        }
        // Gives the server time to accept what it will.
        QTest::qWait(200);
        QVERIFY(first.OpenConnections() > 0);
        QVERIFY(first.OpenConnections() <= SingleInstance::MAX_CONNECTIONS);
        // Hitting the cap must not remove the socket file.
        QVERIFY(QFile::exists(first.ServerPath()));

        // The idle ones are closed after a second, so a real request gets through in the end.
        QLocalSocket request;
        request.connectToServer(first.ServerPath());
        QTRY_VERIFY_WITH_TIMEOUT(request.state() == QLocalSocket::ConnectedState, 10000);
        request.write("raise\n");
        // The raise must still arrive, once the idle connections have timed out and freed room.
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 10000);
        // After the request is handled, every connection must be closed again.
        QTRY_COMPARE_WITH_TIMEOUT(first.OpenConnections(), 0, 5000);
        QVERIFY(QFile::exists(first.ServerPath()));
    }

    void socketComesBackWhileTheInstanceRuns()
    {
#ifdef Q_OS_WIN
        QSKIP("a named pipe is no file to look for");
#endif
        QTemporaryDir directory;
        SingleInstance first(directory.path());
        QVERIFY(first.Claim());
        QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
        // What the server does when accepting fails for want of descriptors.
        QVERIFY(QLocalServer::removeServer(first.ServerPath()));
        // The server is found as a child object of the instance.
        auto* server = first.findChild<QLocalServer*>();
        QVERIFY(server != nullptr);
        server->close();
        // The instance must create its socket file again by itself within three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first.ServerPath()), 3000);

        SingleInstance second(directory.path());
        // Queued so the claim runs inside raised.wait's event loop below.
        QTimer::singleShot(0, [&]() { QVERIFY(!second.Claim(2000)); });
        // A raise reaching the first instance shows that the new socket is actually served.
        QVERIFY(raised.wait(3000));
    }

    void bringToFrontRestoresAMinimisedWindow()
    {
        QWidget window;
        window.showMinimized();
        // The window starts minimised, so bringing it forward must also un-minimise it.
        BringToFront(&window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    void menusCarryEveryCommand()
    {
        CMainFrame frame;
        QStringList entries;
        // Flattens the menus into one list: each title, then its entries indented by two spaces
        // with a tab and the shortcut if there is one, and "-" for each separator.
        for (QAction* top : frame.menuBar()->actions()) {
            entries.append(top->text());
            for (QAction* item : top->menu()->actions()) {
                entries.append(item->isSeparator()
                                   ? QStringLiteral("-")
                                   : QStringLiteral("  ") + item->text() +
                                         (item->shortcut().isEmpty()
                                              ? QString()
                                              : QLatin1Char('\t') + item->shortcut().toString()));
            }
        }
        QCOMPARE(entries, (QStringList{"&Filer", "  &Udskriv...\tCtrl+P", "  &Vis udskrift",
                                       "  Gem som &PDF...", "  &Eksporter liste...", "-",
                                       "  &Kontroller firewall...", "-", "  &Afslut\tCtrl+Q", "&Editer",
                                       "  &Ret i Gateway", "&Hjælp", "  &Om Quarnel...", "  &Revisionslog"}));
        // The print commands are enabled even in a freshly built frame with nothing loaded.
        QVERIFY(frame.PrintAction()->isEnabled());
        QVERIFY(frame.PrintPreviewAction()->isEnabled());
        QVERIFY(frame.SavePdfAction()->isEnabled());
    }

    // Every menu title, and every entry within a menu, is reached by its own letter.
    void menusHaveDistinctAccessKeys()
    {
        CMainFrame frame;
        // Returns the lowercased character after the first '&', or a null QChar when there is none
        // or '&' is last. For example, "&Udskriv..." gives 'u'.
        const auto key = [](const QString& text) {
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        // Titles share one set across the whole bar.
        QSet<QChar> titles;
        for (QAction* top : frame.menuBar()->actions()) {
            QVERIFY2(!key(top->text()).isNull(), qPrintable(top->text()));
            QVERIFY2(!titles.contains(key(top->text())), qPrintable(top->text()));
            titles.insert(key(top->text()));
            // Entry keys only need to be unique within their own menu, so this set starts empty
            // for each menu.
            QSet<QChar> entries;
            for (QAction* item : top->menu()->actions()) {
                if (!item->isSeparator()) {
                    QVERIFY2(!key(item->text()).isNull(), qPrintable(item->text()));
                    QVERIFY2(!entries.contains(key(item->text())), qPrintable(item->text()));
                    entries.insert(key(item->text()));
                }
            }
        }
    }

    // F5 searches and Ctrl+Q quits, from anywhere in the window.
    void keyboardShortcutsReachTheirCommands()
    {
        CMainFrame frame;
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        const QList<std::pair<QAction*, QKeyCombination>> keys{
            {frame.SearchAction(), QKeyCombination(Qt::Key_F5)},
            {frame.ExitAction(), QKeyCombination(Qt::ControlModifier, Qt::Key_Q)},
        };
        for (const auto& [action, combination] : keys) {
            // The spy stays connected, because the disconnect below only cuts connections whose
            // receiver is the frame.
            QSignalSpy triggered(action, &QAction::triggered);
            // Not the exit itself: the test keeps its window.
            action->disconnect(&frame);
            // The key goes to the frame, not to the action, so the shortcut must reach the action
            // from the window.
            QTest::keyClick(&frame, combination.key(), combination.keyboardModifiers());
            QCOMPARE(triggered.count(), 1);
        }
    }

    void toolbarAndPrompts()
    {
        CMainFrame frame;
        // nullptr marks where a toolbar separator must be.
        QList<QAction*> expected{frame.PrintAction(),  nullptr, frame.EditAction(),
                                 frame.SearchAction(), nullptr, frame.AboutAction()};
        const QList<QAction*> buttons = frame.ToolBar()->actions();
        QCOMPARE(buttons.size(), expected.size());
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            // A separator must appear exactly where nullptr is expected.
            QCOMPARE(buttons.at(i)->isSeparator(), expected.at(i) == nullptr);
            if (expected.at(i) != nullptr) {
                QCOMPARE(buttons.at(i), expected.at(i));
                // Every real toolbar button must have an icon.
                QVERIFY(!buttons.at(i)->icon().isNull());
            }
        }
        // Each command's status-bar prompt and tooltip, in that order.
        const QList<std::tuple<QAction*, QString, QString>> prompts{
            {frame.SearchAction(), "Søg efter enheder på pc-netværket", "Søg"},
            {frame.EditAction(), "Rediger netværksparametre for den valgte enhed", "Rediger indstillinger"},
            {frame.RevisionLogAction(), "Viser revisionslog for Quarnel og RQ58 gateway", "Vis revisionslog"},
            {frame.PrintAction(), "Udskriv", "Udskriv"},
            {frame.PrintPreviewAction(), "Vis udskrift", "Vis udskrift"},
            {frame.SavePdfAction(), "Gem udskriften som en PDF-fil", "Gem som PDF"},
            {frame.AboutAction(), "Vis program information", "Om Quarnel"},
            {frame.ExitAction(), "Afslut programmet", "Afslut"},
        };
        for (const auto& [action, prompt, tip] : prompts) {
            QCOMPARE(action->statusTip(), prompt);
            QCOMPARE(action->toolTip(), tip);
        }
    }

    void statusBarReadsOkWhenIdle()
    {
        CMainFrame frame;
        frame.show();
        // An idle frame shows "Ok" right away.
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Ok"));
        frame.statusBar()->showMessage(frame.EditAction()->statusTip());
        // Clearing a temporary message must bring back "Ok" rather than leave the bar empty.
        frame.statusBar()->clearMessage();
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Ok"));
        QCOMPARE(frame.CapsIndicator()->text(), QString());
        // The caps indicator is blank but keeps its width, reserving its place in the bar.
        QVERIFY(frame.CapsIndicator()->width() > 0);
    }

    // What a command just did stays in the status bar for a while, then "Ok" is back.
    void statusBarTellsWhatJustHappenedThenReturnsToOk()
    {
        CMainFrame frame;
        frame.show();
        // The second argument is passed in as the display time in the test; the message must
        // appear immediately.
        frame.ShowDone(QStringLiteral("Gemt i gateway 00:1a:58:00:01:02"), 100);
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Gemt i gateway 00:1a:58:00:01:02"));
        // The message must then give way to "Ok" within two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(frame.statusBar()->currentMessage(), QStringLiteral("Ok"), 2000);
    }

    void accessibleLogTellsWhatEachVisibleFieldShows()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Quarnel"));
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(QStringLiteral("&IP adresse"), &window);
        auto* address = new QLineEdit(QStringLiteral("192.0.2.1"), &window);
        label->setBuddy(address);
        auto* secret = new QLineEdit(QStringLiteral("1234"), &window);
        secret->setEchoMode(QLineEdit::Password);
        secret->setAccessibleName(QStringLiteral("Adgangskode"));
        auto* hidden = new QLineEdit(QStringLiteral("skjult"), &window);
        // The four widgets are added to the layout in this order before the password field's
        // sibling is hidden.
        for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(address),
                                static_cast<QWidget*>(secret), static_cast<QWidget*>(hidden)}) {
            layout->addWidget(widget);
        }
        hidden->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Taken before the field gets focus, so these lines describe it unfocused.
        const QStringList lines = DescribeVisibleWindows();
        // The field is named by its label, as a screen reader names it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        address->setFocus();
        // The filter must match exactly one line, so the address field is described once, named by
        // its label without the '&'.
        QVERIFY2(lines.filter(QStringLiteral("Quarnel\tEditableText\tIP adresse\t192.0.2.1")).size() == 1,
                 qPrintable(lines.join(QLatin1Char('\n'))));
        // A fresh description after focus adds a trailing focused field to the same line.
        QVERIFY(DescribeVisibleWindows().contains(
            QStringLiteral("Quarnel\tEditableText\tIP adresse\t192.0.2.1\tfocused")));
        const QString all = lines.join(QLatin1Char('\n'));
        // Hidden widgets and password contents must not appear anywhere in the description.
        QVERIFY(!all.contains(QStringLiteral("skjult")));
        QVERIFY(!all.contains(QStringLiteral("1234")));

        // A table's cells as shown, also right after its model was reset.
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("MAC adresse"), QStringLiteral("Beskrivelse")});
        auto* table = new QTableView(&window);
        table->setModel(&model);
        layout->addWidget(table);
        table->show();
        (void)DescribeVisibleWindows(); // as a log taken before the list arrives
        model.appendRow({new QStandardItem(QStringLiteral("02:51:00:00:01:02")),
                         new QStandardItem(QStringLiteral("Kælder"))});
        // Cells are named by their column header.
        QVERIFY(DescribeVisibleWindows().contains(QStringLiteral("Quarnel\tCell\tBeskrivelse\tKælder")));

        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("windows.txt"));
        AccessibleWindowsLog log(path, 60000);
        // Writes at once instead of waiting.
        log.WriteNow();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must hold the same lines as DescribeVisibleWindows, newline-joined with a
        // trailing newline.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 DescribeVisibleWindows().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    void messageBoxTextsUseBareLineFeeds()
    {
        // Both CRLF and a lone CR become a single LF. "a\r\n\r\nb\rc\nd" gives "a\n\nb\nc\nd", and
        // an existing LF stays as it is.
        QCOMPARE(MessageBoxPrompter::DisplayText(QStringLiteral("a\r\n\r\nb\rc\nd")),
                 QStringLiteral("a\n\nb\nc\nd"));
    }
};

// Builds the application object and runs every private slot of TestShell as a test.
QTEST_MAIN(TestShell)
#include "TestShell.moc"
