#pragma once

#include "device/AdapterInfo.h"
#include "device/GatewayRecord.h"
#include "device/V1Messages.h"
#include "discovery/core/DeviceTable.h"
#include "discovery/core/GatewayLink.h"
#include "discovery/core/NetworkInformation.h"
#include "discovery/core/Prompter.h"
#include "discovery/core/ReceiveHealth.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarnel {

class Clock;
class ComProtocolVer2;
class DatagramSender;
class DatagramSource;
class GatewayListPort;

// The caption of the message when a gateway did not answer a request in time.
inline constexpr const char* NO_ANSWER_CAPTION = "Ingen forbindelse";
// Its text; while the firewall has not been checked, it points to the command that checks it.
QString NoAnswerText(bool firewallUnchecked);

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

// Usable adapters keyed by their number: their position in the adapter choice.
using AdapterTable = std::map<int, NetworkAdapter>;

// The main view's logic without widgets: adapter choice, the search cycle, the dispatch of every
// received datagram, the device table, the refresh tick and the no-answer warning. The desktop
// window and the command-line tool both drive it; everything outside it comes in through seams.
//
// A search goes out on every adapter that can broadcast, so gateways are found on whichever adapter
// they sit. Each reply is stored with the adapter it arrived on, as the receive source tells it;
// the list shows the chosen adapter's gateways, and the other adapters' counts say where else
// gateways answered. A gateway that answers on several adapters (a bridged network) is stored once,
// as the adapter its requests go out on heard it; what each adapter heard is kept, so that a
// device elsewhere that answers with the same MAC address and other values is told apart from it.
//
// One thread. Message boxes and the progress dialog run nested event loops, so datagrams and timer
// ticks are handled while they are open; the search relies on that.
class CQuarnelView final : public QObject, public GatewayLink
{
    Q_OBJECT

public:
    static constexpr int REFRESH_INTERVAL_MS = 300;
    static constexpr int NO_ANSWER_TIMEOUT_MS = 3000;
    static constexpr int SEARCH_PAUSE_MS = 25;
    // Adapters a search goes out on, at most: a reply's adapters are kept as bits of one number.
    static constexpr int MAX_SEARCHED_ADAPTERS = 64;

    explicit CQuarnelView(const ViewSeams& seams, QObject* parent = nullptr);
    ~CQuarnelView() override;

    CQuarnelView(const CQuarnelView&) = delete;
    CQuarnelView& operator=(const CQuarnelView&) = delete;

    // --- Seams of the form, which is built after the view. None is owned; each must outlive the
    // view. Unset: no list, no progress dialog, a real 25 ms pause.
    void SetGatewayList(GatewayListPort* list);
    // Shows the search progress dialog modally and returns when it closes.
    void SetProgressDialog(std::function<void()> showModal);
    // Blocks the thread for the pause between the two requests of a search.
    void SetPause(std::function<void(int milliseconds)> pause);

    // --- Start-up.
    // Fills the adapter table, PC name and domain from the network-information seam, showing the
    // error messages where the system fails. Chooses adapter 0 when there is one (no search yet).
    void ReadPcInformation();

    // --- Adapters and PC information.
    const AdapterTable& Adapters() const { return m_adapters; }
    // The system's adapters as they are now (from the adapter watch). Adapters keep their numbers,
    // matched by the system's name: what was heard on them stays theirs. A new usable adapter gets
    // the next number. One that went away or lost its address stays in the table, absent: nothing
    // is sent from it, searches leave it out, and replies that still arrive from it count. The
    // chosen adapter's new texts are shown (AdapterShown); when it comes back, or gets its address
    // again, a search starts by itself.
    void OnAdaptersChanged(const std::vector<NetworkAdapter>& adapters);
    // Whether adapter `index` exists now with an address.
    bool IsAdapterPresent(int index) const;
    // Position of the adapter choice (-1: nothing chosen).
    int ChosenAdapterIndex() const { return m_chosenIndex; }
    // The information of the chosen adapter, or none; evaluated afresh every time.
    std::optional<AdapterInfo> GetChosenAdapter() const;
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
    size_t GatewayCount(int index) const;
    // Whether a search has started since the adapters were read: before it there are no counts.
    bool HasSearched() const { return m_searched; }
    // Texts of the adapter chosen last by OnAdapterChanged: what the IP, netmask and gateway fields
    // show. Empty texts before the first choice.
    const AdapterInfo& ShownAdapter() const { return m_shownAdapter; }
    const QString& PcName() const { return m_pcName; }
    const QString& DomainText() const { return m_domainText; }
    // The PC's IPv4 DNS servers, read now; empty when the system cannot say.
    QStringList PcDnsServers() const;

    // --- Search and sending.
    void StartSearch();
    void StartSearchWithProgress();
    // Sends one v1 frame: to every gateway with `broadcast` (through the chosen adapter), else to
    // the selected row's gateway, through the adapter it answered on.
    // `length` above 1488 is refused (nothing is sent, the timer is not armed). False when refused,
    // or when there was no row to address (the user has been told).
    bool SendV1Message(uint16_t code, const uint8_t* payload, uint16_t length, bool broadcast, bool armTimer);

    // --- Receiving.
    // Dispatches one datagram (cut to 1500 bytes) from a private copy of its bytes. It arrived on
    // the adapter the system numbers `interfaceIndex`: 0 (the system did not say) counts as the
    // chosen adapter; a number the view does not know (loopback, an adapter that appeared after
    // the adapters were read) as an unknown adapter, never as another one.
    void OnSocketData(const uint8_t* datagram, size_t length, uint32_t interfaceIndex = 0);
    // Takes ownership; replaces (and frees) what the same adapter heard of the same MAC address
    // before. The record answered on adapter number `adapter`; without one, on the adapter of the
    // datagram being dispatched (outside a dispatch: where it answered before, else the chosen one).
    void AddOrReplaceDevice(std::unique_ptr<GatewayRecord> record, std::optional<int> adapter = std::nullopt);

    const DeviceTable& Devices() const { return m_devices; }
    // A number that changes whenever the record under `key` is stored or replaced, and is never
    // given out twice, not even across searches; 0 for a key without a record. Lets the list
    // rebuild only the rows whose gateway answered again.
    uint64_t DeviceRevision(GatewayKey key) const;
    // Per stored gateway: its revision, and the adapters it answered on as bits by their number.
    struct DeviceMark
    {
        uint64_t revision = 0;
        uint64_t adapters = 0;
        // Heard on more than one adapter (an unknown one included): what each heard is kept apart.
        bool severalAdapters = false;
    };
    // The mark of the gateway under `key`; zeros when it has no record.
    DeviceMark MarkOf(GatewayKey key) const;
    // The revision given out last: it changes whenever any record is stored or replaced.
    uint64_t LastDeviceRevision() const { return m_lastRevision; }
    // Whether the gateway under `key` belongs in the list: it answered on the chosen adapter, or on
    // no adapter the view knows.
    bool IsOnChosenAdapter(GatewayKey key) const;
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
    std::vector<int> DisagreeingAdapters(GatewayKey key) const;
    // Their descriptions, as the list's tooltip and the questions name them; with `systemNames`,
    // the system's names of the adapters, as the command line knows them.
    QStringList DisagreeingAdapterNames(GatewayKey key, bool systemNames = false) const;
    // The gateways with disagreeing adapters.
    std::vector<GatewayKey> DisagreeingKeys() const;
    // The record of the selected row (or of the only row), or none.
    GatewayRecord* SelectedDevice() const;
    // MAC text of the row that most recently became selected; the list sets it.
    const QString& SelectedMacText() const { return m_selectedMacText; }
    void SetSelectedMacText(const QString& macText);

    // The v2 protocol object the search uses; the v2 dialog works on a copy of it.
    ComProtocolVer2& Protocol() { return *m_protocol; }
    const ComProtocolVer2& Protocol() const { return *m_protocol; }
    // The sender every request goes through.
    DatagramSender& Sender() const { return m_sender; }

    // --- Reception of the current search: replies lost since it started, the buffer granted.
    ReceiveHealth SearchReceiveHealth() const;
    // What the list was last told about the reception (see GatewayListPort::SetReceiveNotice).
    const QString& ReceiveNotice() const { return m_receiveNotice; }

    // --- The firewall could not be checked (see FirewallUnchecked): the no-answer message then
    // points to the command that checks it.
    void SetFirewallUnchecked(bool unchecked) { m_firewallUnchecked = unchecked; }
    bool IsFirewallUnchecked() const { return m_firewallUnchecked; }

    // --- An open configuration dialog holds the list: while any hold lives, no reply reaches the
    // table (the dialog's gateway's frames still reach its subscriber), so what the dialog shows
    // stays what the list shows. A subscription alone holds nothing.
    FrameSubscription HoldList();
    bool IsListHeld() const { return m_listHolds > 0; }

    // --- GatewayLink: a configuration exchange's frames by the gateway's MAC address, and frames
    // sent to one gateway through the adapter it answered on. A subscription is tied to that
    // adapter when it starts: it is given only frames that arrived there, and frames sent to its
    // gateway go out there.
    FrameSubscription SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler) override;
    bool SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length) override;
    const Clock& LinkClock() const override { return m_clock; }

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
    // the datagram.
    long DispatchV1(const uint8_t* p, long n);
    long DispatchV2(const uint8_t* p, long n);
    // Hands a frame from `mac` to the newest subscription to it, when the frame arrived on that
    // subscription's adapter. False when it was not handed over.
    bool DeliverToSubscriber(const MacAddress& mac, const uint8_t* p, long n);
    // Where the record of `key` comes from among what the adapters heard: the chosen adapter when
    // it heard the gateway, else the lowest-numbered that did, else an unknown one.
    int PreferredSlot(GatewayKey key) const;
    // The same for a gateway that answered on the adapters whose bits are set in `adapters`.
    int SlotOf(uint64_t adapters) const;
    struct HeardOn;
    // Puts into `table` (the gateway's place in the table) what adapter `preferred` heard of a
    // gateway heard on several adapters.
    void ShowPreferred(HeardOn& heard, std::unique_ptr<GatewayRecord>& table, int preferred);
    // The number of the adapter the system numbers `interfaceIndex`, or -1.
    int AdapterOfInterface(uint32_t interfaceIndex) const;
    // The adapters a search goes out on.
    std::vector<AdapterInfo> SearchedAdapters() const;
    void ShowAdapter(int index);
    // Greys the rows and says why while the chosen adapter is gone; ungreys them when it is back
    // or another is chosen.
    void ShowRowsCurrent(bool current);
    void StampGroupTitle();
    void UpdateReceiveNotice();
    void Prompt(const QString& text, const QString& caption, PromptIcon icon);
    const Clock& TheClock() const { return m_clock; }

    DatagramSender& m_sender;
    DatagramSource& m_receiveSource;
    const Clock& m_clock;
    NetworkInformation& m_information;
    Prompter& m_prompter;
    GatewayListPort* m_list = nullptr;
    std::function<void()> m_showProgress;
    std::function<void(int)> m_pause;

    std::unique_ptr<ComProtocolVer2> m_protocol;

    static constexpr int UNKNOWN_ADAPTER = -1;
    static constexpr int NOT_DISPATCHING = -2;

    struct GatewaySubscriber
    {
        uint64_t id = 0;
        MacAddress mac{};
        GatewayFrameHandler handler;
        int receiveAdapter = -1; // the adapter its frames must arrive on (-1: an unknown one)
        std::optional<AdapterInfo> sendAdapter;
    };
    // Oldest first: the newest subscription to a gateway takes its frames.
    std::vector<GatewaySubscriber> m_subscribers;
    uint64_t m_lastSubscriberId = 0;

    AdapterTable m_adapters;
    // Numbers of the adapters that went away or lost their address since they were read.
    std::vector<int> m_absentAdapters;
    bool m_rowsCurrent = true;
    int m_chosenIndex = -1;
    AdapterInfo m_shownAdapter;
    QString m_pcName;
    QString m_domainText;

    // Before the tables that draw on it.
    std::pmr::unsynchronized_pool_resource m_tableNodes;
    DeviceTable m_devices{&m_tableNodes};
    std::pmr::unordered_map<GatewayKey, DeviceMark> m_deviceMarks{&m_tableNodes};
    // What the other adapters heard, only of the gateways heard on more than one (an unknown
    // adapter counts as one): by adapter number (-1 for an unknown one), ascending. The table
    // holds what `shown` heard; a change of the preferred adapter swaps records, nothing is copied.
    struct HeardOn
    {
        int shown = UNKNOWN_ADAPTER;
        std::vector<std::pair<int, std::unique_ptr<GatewayRecord>>> others;
        bool disagree = false;
    };
    std::pmr::unordered_map<GatewayKey, HeardOn> m_heard{&m_tableNodes};
    int m_listHolds = 0;
    uint64_t m_lastRevision = 0;
    // The system's interface numbers of the adapters, with their adapter numbers.
    std::vector<std::pair<uint32_t, int>> m_adapterOfInterface;
    // Gateways per adapter number in the current search, and those whose adapter is not known.
    std::vector<size_t> m_gatewayCounts;
    size_t m_unknownAdapterCount = 0;
    bool m_countsChanged = false;
    bool m_searched = false;
    // The adapter of the datagram being dispatched: its number, UNKNOWN_ADAPTER, or
    // NOT_DISPATCHING.
    int m_arrivalAdapter = NOT_DISPATCHING;
    uint64_t m_dropsAtSearch = 0;
    bool m_firewallUnchecked = false;
    QString m_receiveNotice;
    // The small-buffer warning is given once: in the first search it applies to, and no other.
    bool m_smallBufferSaid = false;
    bool m_smallBufferSaidThisSearch = false;
    QString m_selectedMacText;
    bool m_listDirty = false;
    int64_t m_stampSecond = 0;
    QString m_stampText;
    QTimer m_refreshTimer;
    QTimer m_noAnswerTimer;
};

} // namespace quarnel
