#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QToolBar;

namespace quarnel {

// The main window: menu bar, toolbar, status bar and the form in the middle. It owns the
// program's commands as actions; the application connects them to the view.
class CMainFrame final : public QMainWindow
{
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    QAction* PrintAction() const { return m_print; }
    QAction* PrintPreviewAction() const { return m_printPreview; }
    QAction* SavePdfAction() const { return m_savePdf; }
    QAction* ExportAction() const { return m_export; }
    QAction* CheckFirewallAction() const { return m_checkFirewall; }
    QAction* ExitAction() const { return m_exit; }
    QAction* EditAction() const { return m_edit; }
    QAction* SearchAction() const { return m_search; }
    QAction* AboutAction() const { return m_about; }
    QAction* RevisionLogAction() const { return m_revisionLog; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QLabel* CapsIndicator() const { return m_caps; }
    QLabel* NumIndicator() const { return m_num; }
    QLabel* FirewallNotice() const { return m_firewallNotice; }

    // The status bar says for a few seconds what a command just did, then "Ok" again.
    void ShowDone(const QString& text, int milliseconds = DONE_MESSAGE_MS);
    static constexpr int DONE_MESSAGE_MS = 5000; // long enough to read a file name
    // A title bar and a border as common desktops draw them, in pixels.
    static constexpr int DECORATION_TITLE = 32;
    static constexpr int DECORATION_BORDER = 4;

    // The status bar says the firewall was not checked, and how to check it, while `unchecked`.
    void ShowFirewallUnchecked(bool unchecked);

    // The window may never become smaller than it is now; called once it is first shown.
    void FixMinimumSize();
    // The title bar and borders the window system adds around `window`.
    static QSize DecorationSize(const QWidget* window);

    static QString Title() { return QStringLiteral("Quarnel - Konfigurering af gateways"); }

private:
    QAction* MakeAction(const QString& text, const QString& prompt, const QString& tip);
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();

    QAction* m_print = nullptr;
    QAction* m_printPreview = nullptr;
    QAction* m_savePdf = nullptr;
    QAction* m_export = nullptr;
    QAction* m_checkFirewall = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_search = nullptr;
    QAction* m_about = nullptr;
    QAction* m_revisionLog = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_caps = nullptr;
    QLabel* m_num = nullptr;
    QLabel* m_firewallNotice = nullptr;
};

} // namespace quarnel
