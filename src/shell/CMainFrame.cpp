/*
 * Builds the main window's commands as actions, puts them in the menus and the toolbar, and fills
 * the status bar with the lock-key indicators, a hidden firewall notice and an idle "Ok" prompt.
 * The application reaches the actions through the getters and calls ShowDone,
 * ShowFirewallUnchecked and FixMinimumSize once the window is up; DecorationSize helps size the
 * window within the screen.
 */
#include "shell/CMainFrame.h"

#include "discovery/ui/QuarnelIcons.h"
#include "shell/LockKeyIndicators.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace quarnel {

namespace {

// Shown whenever the status bar's temporary message becomes empty.
const QString IDLE_PROMPT = QStringLiteral("Ok");

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quarnel"));
    setWindowIcon(ApplicationIcon());

    // MakeAction parents every action to the frame, so each lives as long as the window; an action
    // placed in both a menu and the toolbar is one object, so a shortcut or icon set here applies
    // in both places.
    m_print = MakeAction(QStringLiteral("&Udskriv..."), QStringLiteral("Udskriv"), QStringLiteral("Udskriv"));
    m_print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_print->setIcon(ThemeIcon(QStringLiteral("document-print"), PrinterIcon()));
    m_printPreview = MakeAction(QStringLiteral("&Vis udskrift"), QStringLiteral("Vis udskrift"),
                                QStringLiteral("Vis udskrift"));
    m_savePdf = MakeAction(QStringLiteral("Gem som &PDF..."), QStringLiteral("Gem udskriften som en PDF-fil"),
                           QStringLiteral("Gem som PDF"));
    m_export = MakeAction(QStringLiteral("&Eksporter liste..."),
                          QStringLiteral("Gem listen som en CSV- eller JSON-fil"), QStringLiteral("Eksporter liste"));
    m_checkFirewall =
        MakeAction(QStringLiteral("&Kontroller firewall..."),
                   QStringLiteral("Kontroller, om firewallen lader gatewayenes svar komme igennem, "
                                  "og åbn den om nødvendigt (kan kræve en administrators adgangskode)"),
                   QStringLiteral("Kontroller firewall"));
    m_exit =
        MakeAction(QStringLiteral("&Afslut"), QStringLiteral("Afslut programmet"), QStringLiteral("Afslut"));
    // The menu roles let Qt move Exit and About to the application menu on platforms that have
    // one.
    m_exit->setMenuRole(QAction::QuitRole);
    m_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_edit = MakeAction(QStringLiteral("&Ret i Gateway"),
                        QStringLiteral("Rediger netværksparametre for den valgte enhed"),
                        QStringLiteral("Rediger indstillinger"));
    m_edit->setIcon(ThemeIcon(QStringLiteral("document-edit"), PencilIcon()));
    m_search = MakeAction(QStringLiteral("Søg"), QStringLiteral("Søg efter enheder på pc-netværket"),
                          QStringLiteral("Søg"));
    m_search->setIcon(ThemeIcon(QStringLiteral("view-refresh"), SearchAgainIcon()));
    m_search->setShortcut(QKeySequence(Qt::Key_F5));
    m_about = MakeAction(QStringLiteral("&Om Quarnel..."), QStringLiteral("Vis program information"),
                         QStringLiteral("Om Quarnel"));
    m_about->setIcon(ThemeIcon(QStringLiteral("help-about"), InformationIcon()));
    m_about->setMenuRole(QAction::AboutRole);
    m_revisionLog = MakeAction(QStringLiteral("&Revisionslog"),
                               QStringLiteral("Viser revisionslog for Quarnel og RQ58 gateway"),
                               QStringLiteral("Vis revisionslog"));

    // Only Exit is connected here; the other actions are connected by the application.
    connect(m_exit, &QAction::triggered, this, &QWidget::close);

    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
}

QAction* CMainFrame::MakeAction(const QString& text, const QString& prompt, const QString& tip)
{
    auto* action = new QAction(text, this);
    action->setStatusTip(prompt);
    action->setToolTip(tip);
    return action;
}

void CMainFrame::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Filer"));
    file->addAction(m_print);
    file->addAction(m_printPreview);
    file->addAction(m_savePdf);
    file->addAction(m_export);
    file->addSeparator();
    file->addAction(m_checkFirewall);
    file->addSeparator();
    file->addAction(m_exit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Editer"));
    edit->addAction(m_edit);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hjælp"));
    help->addAction(m_about);
    help->addAction(m_revisionLog);
}

void CMainFrame::BuildToolBar()
{
    // The object name identifies the toolbar among the window's toolbars; the 16-pixel icon size
    // applies to every icon set above.
    m_toolBar = new QToolBar(QStringLiteral("Værktøjslinje"), this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(true);
    m_toolBar->addAction(m_print);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_edit);
    m_toolBar->addAction(m_search);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_about);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    // Both labels start empty and get accessible names, so a screen reader has something to say
    // for them; LockKeyIndicators is handed both.
    m_caps = new QLabel(bar);
    m_num = new QLabel(bar);
    m_caps->setAccessibleName(QStringLiteral("CAP"));
    m_num->setAccessibleName(QStringLiteral("NUM"));
    m_firewallNotice = new QLabel(QStringLiteral("Firewall ikke kontrolleret"), bar);
    m_firewallNotice->setToolTip(
        QStringLiteral("Vælg Filer > Kontroller firewall... for at kontrollere den"));
    // Permanent widgets appear at the right in the order they are added, so the firewall notice
    // sits to the left of CAP and NUM even while it is hidden.
    bar->addPermanentWidget(m_firewallNotice);
    m_firewallNotice->setVisible(false);
    bar->addPermanentWidget(m_caps);
    bar->addPermanentWidget(m_num);
    auto* indicators = new LockKeyIndicators(m_caps, m_num, this);
    // As a filter on the whole application it sees the events of every window, not only this one.
    qApp->installEventFilter(indicators);

    // The message pane reads "Ok" whenever no command prompt is showing.
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString& message) {
        // messageChanged sends an empty text when a timed message expires or is cleared; showing
        // "Ok" sends "Ok" again, which is not empty, so this does not loop.
        if (message.isEmpty()) {
            bar->showMessage(IDLE_PROMPT);
        }
    });
    bar->showMessage(IDLE_PROMPT);
}

void CMainFrame::ShowDone(const QString& text, int milliseconds)
{
    // When the time is up the message empties, and the idle prompt takes its place.
    statusBar()->showMessage(text, milliseconds);
}

void CMainFrame::ShowFirewallUnchecked(bool unchecked)
{
    // The notice stays hidden from construction until this is first called with true.
    m_firewallNotice->setVisible(unchecked);
}

void CMainFrame::FixMinimumSize()
{
    // As small as the form can be without cutting it, never more than the size it opened at: the
    // opening size fills the screen's height, and the user may want it smaller.
    setMinimumSize(minimumSizeHint().boundedTo(size()));
}

QSize CMainFrame::DecorationSize(const QWidget* window)
{
    // Known once the window system has framed the window; before that, room for a title bar and
    // borders as desktops draw them.
    const QSize known = window->frameGeometry().size() - window->size();
    // Before the window system frames the window, frameGeometry equals the window size and the
    // difference is 0x0.
    if (known.width() > 0 || known.height() > 0) {
        return known;
    }
    // With the constants 4 and 32 this gives 8 pixels of width and 40 of height.
    return {2 * DECORATION_BORDER, DECORATION_TITLE + 2 * DECORATION_BORDER};
}

} // namespace quarnel
