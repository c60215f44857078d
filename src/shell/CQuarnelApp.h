#pragma once

#include "discovery/ui/ConfigDialogHooks.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QPointer>

namespace quarnel {

class CMainFrame;
class CQuarnelView;
class Clock;
class DeviceActions;
class CQNReceiveSocket;
class DatagramSender;
class DatagramSource;
class FirewallCheck;
class GatewayListExport;
class GatewayReportPrinter;
class AdapterWatch;
class NetworkChangeSignal;
class NetworkInformation;
class Prompter;
class QuarnelForm;
class UrlOpener;

// Everything the application reaches outside itself. Empty members get the real thing, built by
// CQuarnelApp, the program's composition root; tests put fakes in every one, so no socket is ever
// opened.
struct AppSeams
{
    NetworkInformation* networkInformation = nullptr;
    // Tells of adapters coming and going. Empty: the system's own when the network information is
    // the system's own too, else none (the adapters stay as read at start-up).
    NetworkChangeSignal* networkChanges = nullptr;
    DatagramSender* sender = nullptr;
    DatagramSource* receiveSource = nullptr;
    const Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    UrlOpener* urlOpener = nullptr;
    FirewallCheck* firewall = nullptr;
    // Opens the socket on which replies arrive; empty: the application's own receive socket.
    std::function<bool()> openReceiveSocket;
    // Runs the search progress dialog modally; true when it closed by itself (OK).
    std::function<bool(QWidget* parent)> runSearchPrompt;
    // The pause between the two requests of a search.
    std::function<void(int milliseconds)> pause;
    // The configuration dialogs; the view may be needed to build them, so they are asked for
    // once it exists.
    std::function<ConfigDialogHooks(CQuarnelView& view, DeviceActions& actions, QWidget* dialogParent)>
        makeHooks;
};

// Puts the program together and starts it: main view, form and main window in the start-up
// order the gateways' tool has always followed (the first search with its progress dialog runs
// before the main window appears), then the window, its minimum size, title and build date.
class CQuarnelApp final : public QObject
{
public:
    explicit CQuarnelApp(AppSeams seams = {}, QObject* parent = nullptr);
    ~CQuarnelApp() override;

    // Builds and shows the main window. False when start-up cannot go on.
    bool InitInstance();

    // The commands of the main window.
    void SearchCommand();
    void EditCommand();
    ConfigDialogHooks TellWhatWasSaved(ConfigDialogHooks hooks);
    void AboutCommand();
    void RevisionLogCommand();
    // "Kontroller firewall...": the check that may ask for an administrator's password, and the repair.
    void CheckFirewallCommand();

    CMainFrame* MainFrame() const { return m_frame; }
    QuarnelForm* Form() const { return m_form; }
    CQuarnelView& View() const { return *m_view; }

private:
    void ViewStartUp();
    // Follows the system's adapters from now on: the view takes each new list; a chosen adapter
    // that comes back is asked about again where the firewall judges by adapter.
    void WatchAdapters();
    void ConnectPrintCommands();
    void ConnectExportCommand();
    // Asks the firewall about the chosen adapter, opens it when it is closed and warns when that
    // fails. Unless `onRequest`, no password is asked for: where reading the firewall needs one, it
    // stays unchecked until the user asks for the check.
    void CheckFirewall(bool onRequest = false);
    std::string ChosenAdapterName() const;
    bool RunSearchPrompt(QWidget* parent);
    void FitFrameToForm();
    void WidenFrameForColumns();

    AppSeams m_seams;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<UrlOpener> m_ownUrlOpener;
    std::unique_ptr<FirewallCheck> m_ownFirewall;
    std::unique_ptr<NetworkInformation> m_ownNetworkInformation;
    std::unique_ptr<NetworkChangeSignal> m_ownNetworkChanges;
    std::unique_ptr<AdapterWatch> m_adapterWatch;
    std::unique_ptr<DatagramSender> m_ownSender;
    std::unique_ptr<CQNReceiveSocket> m_ownReceiveSocket;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<CQuarnelView> m_view;
    std::unique_ptr<GatewayReportPrinter> m_printer;
    std::unique_ptr<GatewayListExport> m_export;
    QPointer<CMainFrame> m_frame;
    QuarnelForm* m_form = nullptr;
    int m_fittedWidth = 0;  // the frame width last chosen here; another one is the user's
    int m_frameChrome = -1; // frame width besides the list's columns; -1 until measured
    std::optional<std::string> m_checkedAdapter; // the adapter the firewall was last asked about
};

} // namespace quarnel
