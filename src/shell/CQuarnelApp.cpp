#include "shell/CQuarnelApp.h"

#include "device/GatewayRecordV2.h"
#include "device/net/BroadcastSender.h"
#include "device/net/CQNReceiveSocket.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/core/NetworkInformation.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/CSearchPromptDialog.h"
#include "discovery/ui/DeviceActions.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/MessageBoxPrompter.h"
#include "discovery/ui/QuarnelForm.h"
#include "discovery/ui/UrlOpener.h"
#include "host/FirewallCheck.h"
#include "host/SystemFirewall.h"
#include "host/NetworkChanges.h"
#include "host/SystemNetworkInformation.h"
#include "shell/BuildDate.h"
#include "shell/CMainFrame.h"
#include "shell/CQNAbout.h"
#include "shell/CRevisionLog.h"
#include "shell/GatewayListExport.h"
#include "shell/print/GatewayReportPrinter.h"
#include "shell/print/ReportSource.h"

#include <algorithm>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>

namespace quarnel {

CQuarnelApp::CQuarnelApp(AppSeams seams, QObject* parent) : QObject(parent), m_seams(std::move(seams))
{
    if (m_seams.prompter == nullptr) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>();
        m_seams.prompter = m_ownPrompter.get();
    }
    if (m_seams.urlOpener == nullptr) {
        m_ownUrlOpener = std::make_unique<DesktopUrlOpener>();
        m_seams.urlOpener = m_ownUrlOpener.get();
    }
    if (m_seams.firewall == nullptr) {
        m_ownFirewall = CreateSystemFirewallCheck();
        m_seams.firewall = m_ownFirewall.get();
    }
    if (m_seams.networkInformation == nullptr) {
        m_ownNetworkInformation = CreateSystemNetworkInformation();
        m_seams.networkInformation = m_ownNetworkInformation.get();
        if (m_seams.networkChanges == nullptr) {
            m_ownNetworkChanges = CreateSystemNetworkChangeSignal();
            m_seams.networkChanges = m_ownNetworkChanges.get();
        }
    }
    if (m_seams.sender == nullptr) {
        m_ownSender = std::make_unique<BroadcastSender>();
        m_seams.sender = m_ownSender.get();
    }
    if (m_seams.receiveSource == nullptr) {
        m_ownReceiveSocket = std::make_unique<CQNReceiveSocket>();
        m_seams.receiveSource = m_ownReceiveSocket.get();
    }
    if (m_seams.clock == nullptr) {
        m_ownClock = std::make_unique<SystemClock>();
        m_seams.clock = m_ownClock.get();
    }
}

CQuarnelApp::~CQuarnelApp()
{
    delete m_frame; // the form and its list refer to the view, so they go first
}

bool CQuarnelApp::InitInstance()
{
    m_view = std::make_unique<CQuarnelView>(ViewSeams{*m_seams.sender, *m_seams.receiveSource, *m_seams.clock,
                                                      *m_seams.networkInformation, *m_seams.prompter});
    if (m_seams.pause) {
        m_view->SetPause(m_seams.pause);
    }

    m_frame = new CMainFrame;
    m_frame->setAttribute(Qt::WA_DeleteOnClose, false);
    m_form = new QuarnelForm(*m_view, *m_seams.prompter, *m_seams.urlOpener, m_frame);
    m_frame->setCentralWidget(m_form);
    m_form->SetCommands(m_frame->SearchAction(), m_frame->EditAction());
    if (auto* boxes = dynamic_cast<MessageBoxPrompter*>(m_seams.prompter)) {
        boxes->SetParent(m_frame);
    }
    m_view->SetGatewayList(&m_form->List());
    m_view->SetProgressDialog([this]() {
        // Before the main window shows, the dialog stands alone.
        RunSearchPrompt(m_frame && m_frame->isVisible() ? m_frame.data() : nullptr);
    });
    if (m_seams.makeHooks) {
        m_form->Actions().SetHooks(TellWhatWasSaved(m_seams.makeHooks(*m_view, m_form->Actions(), m_frame)));
    }

    connect(m_frame->SearchAction(), &QAction::triggered, this, &CQuarnelApp::SearchCommand);
    connect(m_frame->EditAction(), &QAction::triggered, this, &CQuarnelApp::EditCommand);
    connect(m_frame->AboutAction(), &QAction::triggered, this, &CQuarnelApp::AboutCommand);
    connect(m_frame->RevisionLogAction(), &QAction::triggered, this, &CQuarnelApp::RevisionLogCommand);
    connect(m_frame->CheckFirewallAction(), &QAction::triggered, this, &CQuarnelApp::CheckFirewallCommand);
    ConnectPrintCommands();
    ConnectExportCommand();
    // Where the firewall judges by adapter (firewalld's zones), another adapter needs its own check.
    connect(m_view.get(), &CQuarnelView::AdapterShown, this, [this]() {
        if (m_seams.firewall->DependsOnAdapter() && ChosenAdapterName() != m_checkedAdapter) {
            CheckFirewall();
        }
    });

    ViewStartUp();

    m_frame->show();
    m_frame->FixMinimumSize();
    m_frame->setWindowTitle(CMainFrame::Title());
    ReadBuildDate();
    return true;
}

void CQuarnelApp::ViewStartUp()
{
    FitFrameToForm();
    // The list's columns, link column and filters were set up with the form.
    m_view->ReadPcInformation();
    m_form->ShowPcInformation();
    CheckFirewall();
    // A port that cannot be bound is not reported here: the no-answer message follows.
    if (m_seams.openReceiveSocket) {
        m_seams.openReceiveSocket();
    } else if (m_ownReceiveSocket && !m_ownReceiveSocket->IsOpen()) {
        m_ownReceiveSocket->Open(REPLY_PORT);
    }
    m_form->List().SortByColumn(COLUMN_UPTIME);
    WatchAdapters();
    if (m_view->ChosenAdapterIndex() >= 0) {
        m_view->OnAdapterChanged(m_view->ChosenAdapterIndex());
        // The replies came in while the progress dialog was open: where the first adapter found
        // nothing and exactly one other found gateways, the installer surely wants that one.
        m_view->ApplyStartUpChoice();
    }
}

void CQuarnelApp::WatchAdapters()
{
    if (m_seams.networkChanges == nullptr) {
        return;
    }
    std::vector<NetworkAdapter> current;
    for (const auto& [number, adapter] : m_view->Adapters()) {
        current.push_back(adapter);
    }
    m_adapterWatch = std::make_unique<AdapterWatch>(*m_seams.networkChanges, *m_seams.networkInformation);
    // The view's table holds only the usable adapters: the first list read will differ from it
    // wherever an adapter without an address exists; the view then finds nothing new in it.
    m_adapterWatch->Start(std::move(current), [this](const AdapterList& list) {
        if (list.status != AdapterListStatus::Ok) {
            return; // a failed read says nothing about the adapters; the next change reads again
        }
        m_view->OnAdaptersChanged(list.adapters);
        if (!m_view->GetChosenAdapter()) {
            // Back on another network, the adapter may sit in another zone: the AdapterShown of
            // its return asks again.
            m_checkedAdapter.reset();
        }
    });
}

void CQuarnelApp::ConnectPrintCommands()
{
    ReportPrinterSeams seams;
    seams.content = [this]() { return ReadReportContent(*m_view, *m_form->Table()->model()); };
    seams.clock = m_seams.clock;
    seams.prompter = m_seams.prompter;
    m_printer = std::make_unique<GatewayReportPrinter>(std::move(seams));
    connect(m_frame->PrintAction(), &QAction::triggered, this, [this]() {
        if (m_printer->Print(m_frame)) {
            m_frame->ShowDone(QStringLiteral("Listen er sendt til printeren"));
        }
    });
    connect(m_frame->PrintPreviewAction(), &QAction::triggered, this, [this]() { m_printer->Preview(m_frame); });
    connect(m_frame->SavePdfAction(), &QAction::triggered, this, [this]() {
        if (const QString path = m_printer->SaveAsPdf(m_frame); !path.isEmpty()) {
            m_frame->ShowDone(QStringLiteral("Udskriften er gemt i %1").arg(QDir::toNativeSeparators(path)));
        }
    });
}

// The export writes what the list shows, in the order it shows it, as printing does: an installer
// who filtered or sorted the list expects the file to match the window.
void CQuarnelApp::ConnectExportCommand()
{
    ListExportSeams seams;
    seams.records = [this]() { return ShownRecords(m_view->Devices(), *m_form->Table()->model()); };
    seams.reception = [this]() { return std::optional<ReceiveHealth>(m_view->SearchReceiveHealth()); };
    seams.adapterOf = [this](const GatewayRecord& record) {
        const auto adapter = m_view->Adapters().find(m_view->AnswerAdapter(KeyOf(record)).value_or(-1));
        return adapter != m_view->Adapters().end() ? adapter->second.name : std::string();
    };
    seams.prompter = m_seams.prompter;
    m_export = std::make_unique<GatewayListExport>(std::move(seams));
    connect(m_frame->ExportAction(), &QAction::triggered, this, [this]() {
        if (const QString path = m_export->Export(m_frame); !path.isEmpty()) {
            m_frame->ShowDone(
                QStringLiteral("Listen er eksporteret til %1").arg(QDir::toNativeSeparators(path)));
        }
    });
}

void CQuarnelApp::FitFrameToForm()
{
    // The form's design width, and all the height the screen offers: every row shown is one less
    // to scroll to. Both within the screen, title bar and borders included.
    m_frame->adjustSize();
    const QSize bars = m_frame->sizeHint() - m_form->sizeHint();
    QSize wanted = m_form->DesignSize() + QSize(0, std::max(0, bars.height()));
    if (const QScreen* screen = m_frame->screen()) {
        const QSize room = screen->availableGeometry().size() - CMainFrame::DecorationSize(m_frame);
        wanted = QSize(wanted.width(), room.height()).boundedTo(room);
    }
    m_frame->resize(wanted.expandedTo(m_frame->minimumSizeHint()));
    m_fittedWidth = m_frame->width();
    connect(m_form->Table()->horizontalHeader(), &QHeaderView::sectionResized, this,
            &CQuarnelApp::WidenFrameForColumns);
}

// The columns widen to the first replies' texts (often before the window shows, while the search
// prompt runs); the window follows, as far as the screen allows, so every column shows without
// scrolling. Once the user has sized the window it is left alone.
void CQuarnelApp::WidenFrameForColumns()
{
    if (!m_frame || m_frame->isMaximized() || m_frame->width() != m_fittedWidth) {
        return;
    }
    CListCtrlEx* table = m_form->Table();
    const int scrollBar = table->verticalScrollBar()->sizeHint().width();
    if (m_frameChrome < 0) {
        m_frameChrome = m_frame->width() - table->viewport()->width() -
                        (table->verticalScrollBar()->isVisible() ? scrollBar : 0);
    }
    int wanted = m_frameChrome + scrollBar + table->horizontalHeader()->length();
    if (const QScreen* screen = m_frame->screen()) {
        const QRect available = screen->availableGeometry();
        const int decoration = m_frame->frameGeometry().width() - m_frame->width();
        wanted = std::min(wanted, available.width() - decoration);
        if (wanted > m_frame->width()) {
            const int right = m_frame->frameGeometry().x() + wanted + decoration;
            if (right > available.right() + 1) {
                m_frame->move(std::max(available.x(), m_frame->x() - (right - available.right() - 1)),
                              m_frame->y());
            }
        }
    }
    if (wanted > m_frame->width()) {
        m_frame->resize(wanted, m_frame->height());
        m_fittedWidth = m_frame->width();
    }
}

std::string CQuarnelApp::ChosenAdapterName() const
{
    const auto adapter = m_view->Adapters().find(m_view->ChosenAdapterIndex());
    return adapter != m_view->Adapters().end() ? adapter->second.name : std::string();
}

void CQuarnelApp::CheckFirewall(bool onRequest)
{
    const std::string adapter = ChosenAdapterName();
    m_checkedAdapter = adapter;
    FirewallVerdict verdict =
        onRequest ? m_seams.firewall->Check(adapter) : m_seams.firewall->CheckWithoutPrompt(adapter);
    // A firewall that was not looked at is not known to be closed: nothing to repair yet.
    if (verdict.state != FirewallState::Allowed && verdict.state != FirewallState::NotChecked) {
        verdict = m_seams.firewall->Open(adapter);
    }
    const bool unchecked = FirewallUnchecked(verdict.state);
    m_frame->ShowFirewallUnchecked(unchecked);
    m_view->SetFirewallUnchecked(unchecked);
    if (verdict.state == FirewallState::NotChecked) {
        return;
    }
    if (verdict.state != FirewallState::Allowed && !verdict.warning.empty()) {
        m_seams.prompter->Show(
            {QString::fromStdString(verdict.warning), QString(), PromptIcon::Warning, PromptButtons::Ok});
    } else if (verdict.state == FirewallState::Allowed && onRequest) {
        m_seams.prompter->Show({QString::fromStdString(verdict.summary), QStringLiteral("Firewall"),
                                PromptIcon::Information, PromptButtons::Ok});
    }
}

void CQuarnelApp::CheckFirewallCommand()
{
    if (m_view != nullptr) {
        CheckFirewall(true);
    }
}

bool CQuarnelApp::RunSearchPrompt(QWidget* parent)
{
    if (m_seams.runSearchPrompt) {
        return m_seams.runSearchPrompt(parent);
    }
    CSearchPromptDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

void CQuarnelApp::SearchCommand()
{
    if (m_view == nullptr) {
        return;
    }
    if (RunSearchPrompt(m_frame)) {
        m_view->StartSearch();
    }
}

// A dialog closed with OK has saved its values in the gateway: the status bar says which one.
ConfigDialogHooks CQuarnelApp::TellWhatWasSaved(ConfigDialogHooks hooks)
{
    const auto told = [this](const QString& macText) {
        m_frame->ShowDone(QStringLiteral("Gemt i gateway %1").arg(macText));
    };
    if (hooks.openV2) {
        hooks.openV2 = [open = std::move(hooks.openV2), told](QWidget* parent, GatewayRecordV2& record) {
            const QString macText = QString::fromStdString(record.GetMacText());
            const bool saved = open(parent, record);
            if (saved) {
                told(macText);
            }
            return saved;
        };
    }
    if (hooks.openV1Parameters) {
        hooks.openV1Parameters = [open = std::move(hooks.openV1Parameters),
                                  told](QWidget* parent, const V1ParameterDialogInput& input) {
            const bool saved = open(parent, input);
            if (saved) {
                told(QString::fromStdString(input.macText));
            }
            return saved;
        };
    }
    return hooks;
}

void CQuarnelApp::EditCommand()
{
    if (m_form != nullptr) {
        m_form->Actions().Edit();
    }
}

void CQuarnelApp::AboutCommand()
{
    CQNAbout about(BuildDate, m_frame);
    about.exec();
}

void CQuarnelApp::RevisionLogCommand()
{
    CRevisionLog log(m_frame);
    log.exec();
}

} // namespace quarnel
