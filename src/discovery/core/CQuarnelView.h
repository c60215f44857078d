#pragma once

#include "device/AdapterInfo.h"
#include "device/GatewayRecord.h"
#include "discovery/core/AdapterChoice.h"
#include "discovery/core/ConfigurationLink.h"
#include "discovery/core/DeviceTable.h"
#include "discovery/core/FrameRouter.h"
#include "discovery/core/GatewayTable.h"
#include "discovery/core/NetworkInformation.h"
#include "discovery/core/NoAnswerText.h"
#include "discovery/core/Prompter.h"
#include "discovery/core/ReceiveHealth.h"
#include "discovery/core/SearchCycle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <utility>
#include <vector>

namespace quarnel {

class Clock;
class DatagramSender;
class DatagramSource;
class GatewayListPort;

// What the view reaches outside itself and cannot do without. The composition root (CQuarnelApp,
// quarnel-cli's main) builds the real objects; tests hand in fakes, so a test cannot open a socket
// by forgetting one. None is owned; each must outlive the view.
struct ViewSeams
{
    DatagramSender& sender;
    // The view takes its handler for as long as it lives: every datagram goes to OnSocketData.
    DatagramSource& receiveSource;
    const Clock& clock;
    NetworkInformation& networkInformation;
    Prompter& prompter;
};

// The main view's logic without widgets: it ties together the adapter choice (AdapterChoice), the
// table of gateways that answered (GatewayTable), the search's requests and reception
// (SearchCycle) and the configuration exchanges' frames (FrameRouter), and keeps the list, the
// refresh tick and the no-answer warning in step with them. The desktop window and the
// command-line tool both drive it; everything outside it comes in through seams.
//
// A search goes out on every adapter that can broadcast, so gateways are found on whichever adapter
// they sit. Each reply is stored with the adapter it arrived on, as the receive source tells it;
// the list shows the chosen adapter's gateways, and the other adapters' counts say where else
// gateways answered.
//
// One thread. Message boxes and the progress dialog run nested event loops, so datagrams and timer
// ticks are handled while they are open; the search relies on that. Nothing opened from inside a
// dispatch runs one.
class CQuarnelView final : public QObject, public ConfigurationLink
{
    Q_OBJECT

public:
    static constexpr int REFRESH_INTERVAL_MS = 300;
    static constexpr int NO_ANSWER_TIMEOUT_MS = quarnel::NO_ANSWER_TIMEOUT_MS;
    static constexpr int SEARCH_PAUSE_MS = SearchCycle::SEARCH_PAUSE_MS;

    explicit CQuarnelView(const ViewSeams& seams, QObject* parent = nullptr);
    ~CQuarnelView() override;

    CQuarnelView(const CQuarnelView&) = delete;
    CQuarnelView& operator=(const CQuarnelView&) = delete;

    // --- Seams of the form, which is built after the view. None is owned; each must outlive the
    // view. Unset: no list, no progress dialog, a real 25 ms pause.
    void SetGatewayList(GatewayListPort* list) { m_list = list; }
    // Shows the search progress dialog modally and returns when it closes.
    void SetProgressDialog(std::function<void()> showModal) { m_showProgress = std::move(showModal); }
    // Blocks the thread for the pause between the two requests of a search.
    void SetPause(std::function<void(int milliseconds)> pause) { m_search.SetPause(std::move(pause)); }

    // --- Start-up.
    // Fills the adapter table, PC name and domain from the network-information seam, showing the
    // error messages where the system fails. Chooses adapter 0 when there is one (no search yet).
    void ReadPcInformation();

    // --- Adapters and PC information.
    const AdapterTable& Adapters() const { return m_choice.Adapters(); }
    // The system's adapters as they are now (from the adapter watch); see AdapterChoice::Apply.
    // The chosen adapter's new texts are shown (AdapterShown); when it comes back, or gets its
    // address again, a search starts by itself.
    void OnAdaptersChanged(const std::vector<NetworkAdapter>& adapters);
    // Whether adapter `index` exists now with an address.
    bool IsAdapterPresent(int index) const { return m_choice.IsPresent(index); }
    // Number of the chosen adapter (-1: nothing chosen).
    int ChosenAdapterIndex() const { return m_choice.ChosenNumber(); }
    // The information of the chosen adapter, or none; evaluated afresh every time.
    std::optional<AdapterInfo> GetChosenAdapter() const { return m_choice.Chosen(); }
    // The user picked adapter `index`: remembers it, shows its texts (AdapterShown) and searches
    // with the progress dialog. With no such adapter nothing else happens.
    void OnAdapterChanged(int index);
    // Shows adapter `index`'s gateways of the current search without searching again: the list
    // follows (AdapterShown). With no such adapter nothing happens.
    void SwitchAdapter(int index);
    // The start-up rule, once the first search has had its replies: when the chosen adapter found
    // no gateway and exactly one other adapter did, that one is chosen. True when it switched.
    bool ApplyStartUpChoice();
    // The adapter to offer when the chosen adapter found no gateway and others did: the one with
    // the most gateways (the first of equals). None otherwise.
    std::optional<int> AdapterOffer() const;
    // Gateways that answered on adapter `index` since the search started (a bridged gateway counts
    // on each adapter it answered on).
    size_t GatewayCount(int index) const { return m_table.Count(index); }
    // Whether a search has started since the adapters were read: before it there are no counts.
    bool HasSearched() const { return m_searched; }
    // Texts of the adapter chosen last by OnAdapterChanged: what the IP, netmask and gateway fields
    // show. Empty texts before the first choice.
    const AdapterInfo& ShownAdapter() const { return m_shownAdapter; }
    const QString& PcName() const { return m_pcName; }
    const QString& DomainText() const { return m_domainText; }
    // The PC's IPv4 DNS servers, read now; empty when the system cannot say.
    QStringList PcDnsServers() const;

    // --- Search.
    void StartSearch();
    void StartSearchWithProgress();

    // --- Receiving.
    // Dispatches one datagram (cut to 1500 bytes), reading it where it lies. It arrived on the
    // adapter the system numbers `interfaceIndex`: 0 (the system did not say) counts as the chosen
    // adapter; a number the view does not know (loopback, an adapter that appeared after the
    // adapters were read) as an unknown adapter, never as another one.
    void OnSocketData(const uint8_t* datagram, size_t length, uint32_t interfaceIndex = 0);
    // Takes ownership; replaces (and frees) what the same adapter heard of the same MAC address
    // before. The record answered on adapter number `adapter`; without one it was stored by hand:
    // where it answered before, else the chosen adapter.
    void AddOrReplaceDevice(std::unique_ptr<GatewayRecord> record, std::optional<int> adapter = std::nullopt)
    {
        m_table.Store(std::move(record), adapter);
    }

    const DeviceTable& Devices() const { return m_table.Devices(); }
    // A number that changes whenever the record under `key` is stored or replaced, and is never
    // given out twice, not even across searches; 0 for a key without a record. Lets the list
    // rebuild only the rows whose gateway answered again.
    uint64_t DeviceRevision(GatewayKey key) const { return m_table.Revision(key); }
    // The revision given out last: it changes whenever any record is stored or replaced.
    uint64_t LastDeviceRevision() const { return m_table.LastRevision(); }
    // The adapters (by number, ascending) the gateway under `key` answered on.
    std::vector<int> AnsweredOn(GatewayKey key) const { return m_table.AnsweredOn(key); }
    // Whether the gateway under `key` belongs in the list: it answered on the chosen adapter, or on
    // no adapter the view knows.
    bool IsOnChosenAdapter(GatewayKey key) const { return m_table.IsOnChosen(key); }
    // True when every stored gateway belongs in the list (the usual case: one adapter found them);
    // the list then need not ask gateway by gateway.
    bool ChosenAdapterHasAll() const;
    // The adapter the gateway under `key` answered on: the chosen one when it answered there, else
    // the first it answered on. None when it has no record or its adapter is not known.
    std::optional<int> AnswerAdapter(GatewayKey key) const;
    // Where requests to the gateway under `key` go out: the adapter it answered on, else the
    // chosen one.
    std::optional<AdapterInfo> AdapterForDevice(GatewayKey key) const;
    // The adapters (by number, ascending; -1 for an unknown one) on which the MAC address under
    // `key` answered with different values; empty when all that heard it agree.
    std::vector<int> DisagreeingAdapters(GatewayKey key) const { return m_table.Disagreeing(key); }
    // Their descriptions, as the list's tooltip and the questions name them; with `systemNames`,
    // the system's names of the adapters, as the command line knows them.
    QStringList DisagreeingAdapterNames(GatewayKey key, bool systemNames = false) const;
    // The gateways with disagreeing adapters.
    std::vector<GatewayKey> DisagreeingKeys() const { return m_table.DisagreeingKeys(); }
    // The record of the selected row (or of the only row), or none.
    GatewayRecord* SelectedDevice() const;
    // MAC text of the row that most recently became selected; the list sets it.
    const QString& SelectedMacText() const { return m_selectedMacText; }
    void SetSelectedMacText(const QString& macText) { m_selectedMacText = macText; }

    // The v2 protocol object the search uses; the v2 dialog works on a copy of it.
    ComProtocolVer2& Protocol() { return m_search.Protocol(); }
    const ComProtocolVer2& Protocol() const { return m_search.Protocol(); }
    // The sender every request goes through.
    DatagramSender& Sender() const { return m_sender; }

    // --- Reception of the current search: replies lost since it started, the buffer granted.
    ReceiveHealth SearchReceiveHealth() const { return m_search.Health(m_table.Devices().size()); }
    // What the list was last told about the reception (see GatewayListPort::SetReceiveNotice).
    const QString& ReceiveNotice() const { return m_search.Notice(); }

    // --- The firewall could not be checked (see FirewallUnchecked): the no-answer message then
    // points to the command that checks it.
    void SetFirewallUnchecked(bool unchecked) { m_firewallUnchecked = unchecked; }
    bool IsFirewallUnchecked() const override { return m_firewallUnchecked; }

    // --- An open configuration dialog holds the list: while any hold lives, no reply reaches the
    // table (the dialog's gateway's frames still reach its subscriber), so what the dialog shows
    // stays what the list shows. A subscription alone holds nothing.
    FrameSubscription HoldList() { return m_router.HoldList(); }
    bool IsListHeld() const { return m_router.IsListHeld(); }

    // --- ConfigurationLink.
    FrameSubscription SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler) override
    {
        return m_router.SubscribeGateway(mac, std::move(handler));
    }
    bool SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length) override
    {
        return m_router.SendToGateway(mac, frame, length);
    }
    const Clock& LinkClock() const override { return m_clock; }
    std::optional<AdapterInfo> AdapterFor(const GatewayRecord* record) const override;
    FrameContext& SecureFrames() override;
    std::vector<std::string> DnsServers() const override;

    // --- Timers (the event loop drives them; exposed so tests can drive them too).
    bool IsListDirty() const { return m_listDirty; }
    bool IsRefreshTimerActive() const { return m_refreshTimer.isActive(); }
    bool IsNoAnswerTimerActive() const { return m_noAnswerTimer.isActive(); }
    void OnRefreshTick();
    void OnNoAnswerTimeout();

signals:
    // OnAdapterChanged or SwitchAdapter showed new adapter texts (ShownAdapter).
    void AdapterShown();
    // OnAdaptersChanged changed the table: adapters added, gone, back, or with new texts.
    void AdaptersChanged();
    // The adapters' gateway counts changed (a new search, or new gateways at a refresh tick).
    void GatewayCountsChanged();

private:
    // Each returns the bytes its frame consumed, p pointing at the magic and n bytes to the end of
    // the datagram, which arrived on adapter `arrival`.
    size_t DispatchV1(const uint8_t* p, size_t n, int arrival);
    size_t DispatchV2(const uint8_t* p, size_t n, int arrival);
    void Choose(int index);
    void ShowAdapter(int index);
    // Greys the rows and says why while the chosen adapter is gone; ungreys them when it is back
    // or another is chosen.
    void ShowRowsCurrent(bool current);
    void StampGroupTitle();
    void UpdateReceiveNotice();
    void Prompt(const QString& text, const QString& caption, PromptIcon icon);

    DatagramSender& m_sender;
    DatagramSource& m_receiveSource;
    const Clock& m_clock;
    NetworkInformation& m_information;
    Prompter& m_prompter;
    GatewayListPort* m_list = nullptr;
    std::function<void()> m_showProgress;

    AdapterChoice m_choice;
    GatewayTable m_table;
    SearchCycle m_search;
    FrameRouter m_router;

    bool m_rowsCurrent = true;
    AdapterInfo m_shownAdapter;
    QString m_pcName;
    QString m_domainText;
    bool m_searched = false;
    bool m_firewallUnchecked = false;
    QString m_selectedMacText;
    bool m_listDirty = false;
    int64_t m_stampSecond = 0;
    QString m_stampText;
    QTimer m_refreshTimer;
    QTimer m_noAnswerTimer;
};

} // namespace quarnel
