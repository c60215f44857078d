#include "discovery/core/CQuarnelView.h"

#include "device/ComProtocolVer2.h"
#include "device/DatagramSource.h"
#include "device/V1Messages.h"
#include "discovery/core/Clock.h"
#include "discovery/core/GatewayConflicts.h"
#include "discovery/core/GatewayListPort.h"
#include "protocol/FrameCodec.h"
#include "protocol/SecretWipe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace quarnel {

namespace {

constexpr long V1_ANSWER_FRAME_LENGTH = 13;
constexpr long V1_STATUS_FRAME = static_cast<long>(V1_STATUS_FRAME_LENGTH);
constexpr size_t V1_STATUS_BYTES = V1_STATUS_FRAME_LENGTH - V1_HEADER_LENGTH;

constexpr const char* NO_MAC_TEXT = "Data kunne ikke sendes, da MAC-adressen ikke kunne findes.\n"
                                    "Hvis problemet fortsætter, prøv da at frigøre flere ressourcer.";
constexpr const char* NO_MAC_CAPTION = "Fejl ved sending";
constexpr const char* NO_ANSWER_TEXT =
    "Ingen svar fra gateway.\r\n\r\n"
    "Enheder der skal opsættes via Quarnel, skal sidde på samme subnet som denne computer.\r\n\r\n"
    "Vær sikker på, der er valgt det rigtige netkort i drop-down listen på forsiden.\r\n"
    "Tjek også, at der er åbnet i firewallen for indgående data via UDP-protokollen.";
// Added to the no-answer message while the firewall has not been checked.
constexpr const char* FIREWALL_UNCHECKED_HINT =
    "\r\n\r\nFirewallen er ikke kontrolleret. Vælg \"Kontroller firewall...\" i menuen Filer for at "
    "kontrollere den og om nødvendigt åbne den.";
constexpr const char* UNKNOWN_NAME = "<--Navn ukendt-->";

} // namespace

QString NoAnswerText(bool firewallUnchecked)
{
    QString text = QString::fromUtf8(NO_ANSWER_TEXT);
    if (firewallUnchecked) {
        text += QString::fromUtf8(FIREWALL_UNCHECKED_HINT);
    }
    return text;
}

CQuarnelView::CQuarnelView(const ViewSeams& seams, QObject* parent)
    : QObject(parent), m_sender(seams.sender), m_receiveSource(seams.receiveSource), m_clock(seams.clock),
      m_information(seams.networkInformation), m_prompter(seams.prompter),
      m_protocol(std::make_unique<ComProtocolVer2>())
{
    m_refreshTimer.setInterval(REFRESH_INTERVAL_MS);
    m_noAnswerTimer.setInterval(NO_ANSWER_TIMEOUT_MS);
    m_noAnswerTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the warning is promised after three full seconds.
    m_noAnswerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CQuarnelView::OnRefreshTick);
    connect(&m_noAnswerTimer, &QTimer::timeout, this, &CQuarnelView::OnNoAnswerTimeout);
    m_receiveSource.SetHandler([this](const uint8_t* data, size_t length, uint32_t interfaceIndex) {
        OnSocketData(data, length, interfaceIndex);
    });

    m_protocol->SetSender(&m_sender);
}

CQuarnelView::~CQuarnelView()
{
    m_receiveSource.SetHandler(nullptr);
}

void CQuarnelView::SetGatewayList(GatewayListPort* list)
{
    m_list = list;
}
void CQuarnelView::SetProgressDialog(std::function<void()> showModal)
{
    m_showProgress = std::move(showModal);
}
void CQuarnelView::SetPause(std::function<void(int)> pause)
{
    m_pause = std::move(pause);
}

// ---------------------------------------------------------------------------------------------
// Adapters and PC information

void CQuarnelView::ReadPcInformation()
{
    ShowRowsCurrent(true);
    m_adapters.clear();
    m_absentAdapters.clear();
    m_adapterOfInterface.clear();
    m_gatewayCounts.clear();
    m_searched = false;
    m_chosenIndex = -1;
    m_pcName.clear();
    m_domainText.clear();

    const AdapterList list = m_information.ReadAdapters();
    switch (list.status) {
    case AdapterListStatus::NoMemory:
        Prompt(QStringLiteral("Fejl ved allokering af hukommelse"), {}, PromptIcon::Warning);
        return;
    case AdapterListStatus::NoMemoryRetry:
        Prompt(QStringLiteral("Fejl ved allokering af hukommelse (2)"), {}, PromptIcon::Warning);
        return;
    case AdapterListStatus::Failed:
        Prompt(QStringLiteral("GetAdaptersInfo returned %1").arg(list.code), {}, PromptIcon::Warning);
        break;
    case AdapterListStatus::Exception:
        Prompt(QStringLiteral("Exception fanget i GetAdaptersInfo - GetLastError: %1").arg(list.code), {},
               PromptIcon::Warning);
        break;
    case AdapterListStatus::Ok:
        for (const NetworkAdapter& adapter : list.adapters) {
            // An adapter without an IPv4 address cannot send; it gets no number.
            if (adapter.info.address != "0.0.0.0") {
                m_adapters.emplace(static_cast<int>(m_adapters.size()), adapter);
            }
        }
        for (const auto& [number, adapter] : m_adapters) {
            if (adapter.info.interfaceIndex != 0) {
                m_adapterOfInterface.emplace_back(adapter.info.interfaceIndex, number);
            }
        }
        m_gatewayCounts.assign(m_adapters.size(), 0);
        if (!m_adapters.empty()) {
            m_chosenIndex = 0;
        }
        break;
    }

    std::string domain = m_information.DnsDomain();
    if (domain.empty()) {
        domain = m_information.NetBiosName();
    }
    m_domainText = QString::fromStdString(domain);
    const auto name = m_information.ComputerName();
    m_pcName = name ? QString::fromStdString(*name) : QString::fromUtf8(UNKNOWN_NAME);
}

bool CQuarnelView::IsAdapterPresent(int index) const
{
    return m_adapters.contains(index) &&
           std::find(m_absentAdapters.begin(), m_absentAdapters.end(), index) == m_absentAdapters.end();
}

void CQuarnelView::OnAdaptersChanged(const std::vector<NetworkAdapter>& adapters)
{
    const bool chosenWasPresent = IsAdapterPresent(m_chosenIndex);
    const std::optional<AdapterInfo> chosenBefore = GetChosenAdapter();
    // The same adapter as the system names it; without a name (a fake, an odd system), by its
    // number, else by what a person reads.
    const auto same = [](const NetworkAdapter& a, const NetworkAdapter& b) {
        if (!a.name.empty() || !b.name.empty()) {
            return a.name == b.name;
        }
        if (a.info.interfaceIndex != 0 || b.info.interfaceIndex != 0) {
            return a.info.interfaceIndex == b.info.interfaceIndex;
        }
        return a.info.description == b.info.description;
    };
    std::vector<int> absent;
    for (auto& entry : m_adapters) {
        const int number = entry.first;
        NetworkAdapter& known = entry.second;
        const auto now = std::find_if(adapters.begin(), adapters.end(),
                                      [&](const NetworkAdapter& a) { return same(a, known); });
        if (now == adapters.end() || now->info.address == "0.0.0.0") {
            absent.push_back(number);
            continue;
        }
        known = *now;
    }
    for (const NetworkAdapter& adapter : adapters) {
        if (adapter.info.address == "0.0.0.0") {
            continue;
        }
        const bool known = std::any_of(m_adapters.begin(), m_adapters.end(),
                                       [&](const auto& entry) { return same(entry.second, adapter); });
        if (!known) {
            m_adapters.emplace(static_cast<int>(m_adapters.size()), adapter);
        }
    }
    // A new adapter, or one back, besides the chosen: worth a search only when the chosen one found
    // nothing, so that the offer to switch can appear; otherwise the list stays as the user sees it.
    bool othersArrived = m_adapters.size() > m_gatewayCounts.size();
    for (const int number : m_absentAdapters) {
        othersArrived = othersArrived || (number != m_chosenIndex &&
                                          std::find(absent.begin(), absent.end(), number) == absent.end());
    }
    m_absentAdapters = std::move(absent);
    m_adapterOfInterface.clear();
    for (const auto& [number, adapter] : m_adapters) {
        if (adapter.info.interfaceIndex != 0) {
            m_adapterOfInterface.emplace_back(adapter.info.interfaceIndex, number);
        }
    }
    m_gatewayCounts.resize(m_adapters.size(), 0);
    if (m_chosenIndex < 0 && !m_adapters.empty()) {
        // The first usable adapter of a PC that had none: as at start-up.
        m_chosenIndex = 0;
    }
    emit AdaptersChanged();

    ShowRowsCurrent(m_chosenIndex < 0 || IsAdapterPresent(m_chosenIndex));
    const std::optional<AdapterInfo> chosenNow = GetChosenAdapter();
    if (chosenNow && chosenNow != chosenBefore) {
        m_shownAdapter = *chosenNow;
        emit AdapterShown();
    }
    const bool chosenFoundNone = m_searched && GatewayCount(m_chosenIndex) == 0;
    if (chosenNow && (!chosenWasPresent || chosenNow->address != chosenBefore->address ||
                      (othersArrived && chosenFoundNone))) {
        // Back, or on another network: what the list showed was heard elsewhere.
        StartSearch();
    }
}

void CQuarnelView::ShowRowsCurrent(bool current)
{
    if (current == m_rowsCurrent) {
        return;
    }
    m_rowsCurrent = current;
    m_stampText.clear();
    if (m_list == nullptr) {
        return;
    }
    m_list->SetRowsCurrent(current);
    m_list->SetGroupTitle(current ? QStringLiteral("Gateways")
                                  : QStringLiteral("Netværkskortet %1 er ikke tilsluttet")
                                        .arg(QString::fromStdString(m_adapters.at(m_chosenIndex).name)));
}

std::optional<AdapterInfo> CQuarnelView::GetChosenAdapter() const
{
    const auto found = m_adapters.find(m_chosenIndex);
    if (found == m_adapters.end() || !IsAdapterPresent(m_chosenIndex)) {
        return std::nullopt;
    }
    return found->second.info;
}

void CQuarnelView::OnAdapterChanged(int index)
{
    m_chosenIndex = index;
    const auto adapter = GetChosenAdapter();
    if (!adapter) {
        if (m_adapters.contains(index)) {
            ShowAdapter(index); // gone: the list says so; nothing is sent from it
        }
        return;
    }
    ShowAdapter(index);
    StartSearchWithProgress();
}

void CQuarnelView::ShowAdapter(int index)
{
    m_chosenIndex = index;
    m_shownAdapter = m_adapters.at(index).info;
    ShowRowsCurrent(IsAdapterPresent(index));
    // A gateway heard on several adapters is shown as the chosen one heard it, if it did: that is
    // where its requests go out now.
    for (auto& [key, heard] : m_heard) {
        ShowPreferred(heard, m_devices[key], PreferredSlot(key));
        m_deviceMarks[key].revision = ++m_lastRevision;
    }
    emit AdapterShown();
}

void CQuarnelView::SwitchAdapter(int index)
{
    if (m_adapters.find(index) == m_adapters.end()) {
        return;
    }
    ShowAdapter(index);
    // The replies are all in the table already; the list only shows another adapter's share.
    m_listDirty = true;
    m_countsChanged = true;
    OnRefreshTick();
}

size_t CQuarnelView::GatewayCount(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_gatewayCounts.size()
               ? m_gatewayCounts[static_cast<size_t>(index)]
               : 0;
}

std::optional<int> CQuarnelView::AdapterOffer() const
{
    if (GatewayCount(m_chosenIndex) > 0) {
        return std::nullopt;
    }
    std::optional<int> best;
    for (const auto& [number, adapter] : m_adapters) {
        if (number != m_chosenIndex && GatewayCount(number) > 0 &&
            (!best || GatewayCount(number) > GatewayCount(*best))) {
            best = number;
        }
    }
    return best;
}

bool CQuarnelView::ApplyStartUpChoice()
{
    if (m_chosenIndex < 0 || GatewayCount(m_chosenIndex) > 0) {
        return false;
    }
    std::optional<int> only;
    for (const auto& [number, adapter] : m_adapters) {
        if (GatewayCount(number) > 0) {
            if (only) {
                return false; // several: which one is the installer's is not ours to guess
            }
            only = number;
        }
    }
    if (!only) {
        return false;
    }
    SwitchAdapter(*only);
    return true;
}

int CQuarnelView::AdapterOfInterface(uint32_t interfaceIndex) const
{
    for (const auto& [index, number] : m_adapterOfInterface) {
        if (index == interfaceIndex) {
            return number;
        }
    }
    return -1;
}

std::vector<AdapterInfo> CQuarnelView::SearchedAdapters() const
{
    std::vector<AdapterInfo> searched;
    for (const auto& [number, adapter] : m_adapters) {
        if (number < MAX_SEARCHED_ADAPTERS && adapter.canBroadcast && IsAdapterPresent(number)) {
            searched.push_back(adapter.info);
        }
    }
    // The chosen adapter is searched whatever the system says of it, as it always was.
    const auto chosen = GetChosenAdapter();
    if (chosen && std::find(searched.begin(), searched.end(), *chosen) == searched.end()) {
        searched.insert(searched.begin(), *chosen);
    }
    return searched;
}

QStringList CQuarnelView::PcDnsServers() const
{
    QStringList servers;
    if (const auto found = m_information.DnsServers()) {
        for (const std::string& server : *found) {
            servers.append(QString::fromStdString(server));
        }
    }
    return servers;
}

// ---------------------------------------------------------------------------------------------
// Search and sending

void CQuarnelView::StartSearch()
{
    if (m_list != nullptr) {
        m_list->ClearRows();
    }
    m_devices.clear();
    m_deviceMarks.clear();
    m_heard.clear();
    std::fill(m_gatewayCounts.begin(), m_gatewayCounts.end(), 0);
    m_unknownAdapterCount = 0;
    m_searched = true;
    m_countsChanged = false;
    emit GatewayCountsChanged();
    m_dropsAtSearch = m_receiveSource.DroppedDatagrams();
    m_smallBufferSaidThisSearch = false;
    UpdateReceiveNotice();
    if (!m_refreshTimer.isActive()) {
        m_refreshTimer.start();
    }
    // One pair of requests per adapter: every v2 request, the pause, every v1 request.
    const std::vector<AdapterInfo> adapters = SearchedAdapters();
    for (const AdapterInfo& adapter : adapters) {
        m_protocol->SetAdapter(adapter);
        m_protocol->SendStatusRequest();
    }
    // The protocol object stays on the chosen adapter: a dialog's copy of it starts from there.
    if (const auto chosen = GetChosenAdapter()) {
        m_protocol->SetAdapter(*chosen);
    }
    if (m_pause) {
        m_pause(SEARCH_PAUSE_MS);
    } else {
        QThread::msleep(SEARCH_PAUSE_MS);
    }
    const std::vector<uint8_t> request = BuildV1Frame(V1_STATUS_REQUEST, BROADCAST_MAC, nullptr, 0);
    for (const AdapterInfo& adapter : adapters) {
        Sender().SendBroadcast(adapter, request.data(), request.size());
    }
    m_noAnswerTimer.start();
}

void CQuarnelView::StartSearchWithProgress()
{
    if (m_list != nullptr) {
        m_list->ClearRows();
    }
    StartSearch();
    if (m_showProgress) {
        m_showProgress();
    }
}

bool CQuarnelView::SendV1Message(uint16_t code, const uint8_t* payload, uint16_t length, bool broadcast,
                                 bool armTimer)
{
    // A longer payload would not fit the 1500-byte datagram; no caller sends one.
    if (length > V1_MAX_DATA_LENGTH || (payload == nullptr && length != 0)) {
        return false;
    }
    MacAddress mac = BROADCAST_MAC;
    std::optional<AdapterInfo> adapter = GetChosenAdapter();
    if (!broadcast) {
        const auto key = m_list != nullptr ? m_list->SelectedKey() : std::nullopt;
        if (!key) {
            Prompt(QString::fromUtf8(NO_MAC_TEXT), QString::fromUtf8(NO_MAC_CAPTION), PromptIcon::Warning);
            return false;
        }
        const auto found = m_devices.find(*key);
        mac = found != m_devices.end() ? found->second->m_mac : MacAddress{};
        adapter = AdapterForDevice(*key);
    }
    if (adapter) {
        std::vector<uint8_t> frame = BuildV1Frame(code, mac, payload, length);
        if (!frame.empty()) {
            Sender().SendBroadcast(*adapter, frame.data(), frame.size());
        }
        // The v1 dialogs send passwords and keys through here; the frame that carried one is not
        // left behind in freed memory.
        SecretWipe(frame.data(), frame.size());
    }
    if (armTimer) {
        m_noAnswerTimer.start();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Receiving

void CQuarnelView::OnSocketData(const uint8_t* datagram, size_t length, uint32_t interfaceIndex)
{
    // A dialog opened from inside this dispatch runs nested ones; each keeps its own adapter.
    const int outerArrival = m_arrivalAdapter;
    const int arrival = interfaceIndex != 0 ? AdapterOfInterface(interfaceIndex) : m_chosenIndex;
    m_arrivalAdapter = arrival >= 0 ? arrival : UNKNOWN_ADAPTER;
    // Each call scans its own copy: a modal dialog opened from inside this dispatch runs nested
    // calls, which must not touch the bytes this one is still scanning. Every read stays within
    // the bytes copied, so the rest of the buffer is left as it is.
    std::array<uint8_t, DATAGRAM_BUFFER_SIZE> buffer;
    m_noAnswerTimer.stop();
    const size_t size = datagram != nullptr ? std::min(length, DATAGRAM_BUFFER_SIZE) : 0;
    if (size > 0) {
        std::memcpy(buffer.data(), datagram, size);
    }

    size_t at = 0;
    while (at < size) {
        const uint8_t* p = buffer.data() + at;
        const long n = static_cast<long>(size - at);
        long used = 1;
        switch (FrameGenerationOf(p, static_cast<size_t>(n))) {
        case FrameGeneration::V1:
            used = DispatchV1(p, n);
            break;
        case FrameGeneration::V2:
            used = DispatchV2(p, n);
            break;
        case FrameGeneration::None:
            break;
        }
        at += static_cast<size_t>(std::max(used, 1L));
    }
    m_listDirty = true;
    m_arrivalAdapter = outerArrival;
}

FrameSubscription CQuarnelView::HoldList()
{
    ++m_listHolds;
    return FrameSubscription([this] { --m_listHolds; });
}

FrameSubscription CQuarnelView::SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler)
{
    const uint64_t id = ++m_lastSubscriberId;
    const GatewayKey key = KeyOf(mac);
    // Tied to the adapter the exchange's requests go out on: answers heard elsewhere come from
    // another device, or reach the gateway's list entry in the ordinary way.
    const int receiveAdapter = m_deviceMarks.contains(key) ? PreferredSlot(key)
                               : m_chosenIndex >= 0       ? m_chosenIndex
                                                          : UNKNOWN_ADAPTER;
    m_subscribers.push_back({id, mac, std::move(handler), receiveAdapter, AdapterForDevice(key)});
    return FrameSubscription([this, id] {
        std::erase_if(m_subscribers,
                      [id](const GatewaySubscriber& subscriber) { return subscriber.id == id; });
    });
}

bool CQuarnelView::SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length)
{
    std::optional<AdapterInfo> adapter;
    const auto subscriber = std::find_if(m_subscribers.rbegin(), m_subscribers.rend(),
                                         [&mac](const GatewaySubscriber& s) { return s.mac == mac; });
    if (subscriber != m_subscribers.rend()) {
        adapter = subscriber->sendAdapter;
    } else {
        adapter = AdapterForDevice(KeyOf(mac));
    }
    if (!adapter || frame == nullptr || length == 0) {
        return false;
    }
    return Sender().SendBroadcast(*adapter, frame, length);
}

bool CQuarnelView::DeliverToSubscriber(const MacAddress& mac, const uint8_t* p, long n)
{
    for (auto it = m_subscribers.rbegin(); it != m_subscribers.rend(); ++it) {
        if (it->mac == mac) {
            if (it->receiveAdapter != m_arrivalAdapter) {
                return false;
            }
            // The handler may end its own subscription (or any other): it runs on a copy.
            const GatewayFrameHandler handler = it->handler;
            handler(p, static_cast<size_t>(n));
            return true;
        }
    }
    return false;
}

long CQuarnelView::DispatchV1(const uint8_t* p, long n)
{
    if (!m_subscribers.empty() || m_listHolds > 0) {
        // An exchange's gateway's frames are its own; while a dialog is open nothing else is read.
        if (!m_subscribers.empty() && DeliverToSubscriber(ReadV1Frame(p, static_cast<size_t>(n)).mac, p, n)) {
            return n;
        }
        if (m_listHolds > 0) {
            return n;
        }
    }

    const V1FrameView frame = ReadV1Frame(p, static_cast<size_t>(n));
    switch (frame.command) {
    case V1_ANSWER:
        // An answer belongs to a configuration exchange, which subscribes to its gateway; one
        // that arrives outside any is dropped.
        return std::min(n, V1_ANSWER_FRAME_LENGTH);
    case V1_STATUS_REPLY: {
        const size_t available = n > 12 ? std::min(static_cast<size_t>(n - 12), V1_STATUS_BYTES) : 0;
        AddOrReplaceDevice(DecodeV1Status(available > 0 ? p + V1_HEADER_LENGTH : nullptr, available));
        StampGroupTitle();
        return std::min(n, V1_STATUS_FRAME);
    }
    default:
        // An unknown command: the rest of the datagram cannot be trusted to hold frames.
        return n;
    }
}

long CQuarnelView::DispatchV2(const uint8_t* p, long n)
{
    if (!m_subscribers.empty() || m_listHolds > 0) {
        size_t consumed = 0;
        if (!m_subscribers.empty() &&
            DeliverToSubscriber(ParseV2Header(p + 2, static_cast<size_t>(n - 2), consumed).mac, p, n)) {
            return n;
        }
        if (m_listHolds > 0) {
            return n;
        }
    }
    V2ParsedFrame parsed = m_protocol->ParseFrame(p + 2, static_cast<size_t>(n - 2));
    if (parsed.record) {
        AddOrReplaceDevice(std::move(parsed.record));
        StampGroupTitle();
    }
    return 2 + static_cast<long>(parsed.consumed);
}

void CQuarnelView::StampGroupTitle()
{
    if (m_list == nullptr || !m_rowsCurrent) {
        // The title says why the list is not current until the adapter is back.
        return;
    }
    // The stamp has a resolution of one second, and reading the local time is dear next to
    // decoding a reply: within the same second a burst of replies reuses the text.
    const int64_t second = TheClock().SecondsSinceEpoch();
    if (second == m_stampSecond && !m_stampText.isEmpty()) {
        return;
    }
    m_stampSecond = second;
    m_stampText =
        TheClock().LocalNow().toString(QStringLiteral("'Gateways  (opdateret 'yyyy-MM-dd  HH:mm:ss')'"));
    m_list->SetGroupTitle(m_stampText);
}

void CQuarnelView::AddOrReplaceDevice(std::unique_ptr<GatewayRecord> record, std::optional<int> answeredOn)
{
    if (!record) {
        return;
    }
    const GatewayKey key = KeyOf(*record);
    auto [mark, added] = m_deviceMarks.try_emplace(key);
    mark->second.revision = ++m_lastRevision;
    int adapter = m_chosenIndex;
    if (answeredOn) {
        adapter = *answeredOn;
    } else if (m_arrivalAdapter != NOT_DISPATCHING) {
        adapter = m_arrivalAdapter;
    } else if (!added) {
        adapter = SlotOf(mark->second.adapters); // stored again by hand, not answered: it stays where it answered
    }
    if (adapter < 0 || adapter >= MAX_SEARCHED_ADAPTERS || static_cast<size_t>(adapter) >= m_gatewayCounts.size()) {
        adapter = UNKNOWN_ADAPTER;
    }

    // The adapter that heard it so far, while only one did.
    const int before = added ? adapter : SlotOf(mark->second.adapters);
    auto heard = mark->second.severalAdapters ? m_heard.find(key) : m_heard.end();

    // Counted once per adapter it answered on; a gateway heard only where the view cannot say
    // counts apart.
    if (adapter == UNKNOWN_ADAPTER) {
        m_unknownAdapterCount += added ? 1 : 0;
    } else if (const uint64_t bit = uint64_t{1} << adapter; (mark->second.adapters & bit) == 0) {
        if (!added && mark->second.adapters == 0) {
            --m_unknownAdapterCount;
        }
        mark->second.adapters |= bit;
        ++m_gatewayCounts[static_cast<size_t>(adapter)];
        m_countsChanged = true;
    }

    if (heard == m_heard.end()) {
        if (before == adapter) {
            // The usual case: one adapter heard it, and its record is the table's.
            m_devices[key] = std::move(record);
            return;
        }
        // Heard on a second adapter: from now on what each one heard is kept.
        heard = m_heard.try_emplace(key).first;
        heard->second.shown = before;
        mark->second.severalAdapters = true;
    }
    HeardOn& entry = heard->second;
    std::unique_ptr<GatewayRecord>& table = m_devices[key];
    if (adapter == entry.shown) {
        table = std::move(record);
    } else {
        auto slot = std::lower_bound(entry.others.begin(), entry.others.end(), adapter,
                                     [](const auto& other, int number) { return other.first < number; });
        if (slot != entry.others.end() && slot->first == adapter) {
            slot->second = std::move(record);
        } else {
            entry.others.emplace(slot, adapter, std::move(record));
        }
    }
    ShowPreferred(entry, table, SlotOf(mark->second.adapters));
    const GatewayRecord& shown = *table;
    entry.disagree = std::any_of(entry.others.begin(), entry.others.end(),
                                 [&shown](const auto& other) { return !SameReportedValues(shown, *other.second); });
}

int CQuarnelView::PreferredSlot(GatewayKey key) const
{
    const auto found = m_deviceMarks.find(key);
    return SlotOf(found != m_deviceMarks.end() ? found->second.adapters : 0);
}

int CQuarnelView::SlotOf(uint64_t adapters) const
{
    if (adapters == 0) {
        return UNKNOWN_ADAPTER;
    }
    if (m_chosenIndex >= 0 && m_chosenIndex < MAX_SEARCHED_ADAPTERS &&
        (adapters & (uint64_t{1} << m_chosenIndex)) != 0) {
        return m_chosenIndex;
    }
    return std::countr_zero(adapters);
}

void CQuarnelView::ShowPreferred(HeardOn& heard, std::unique_ptr<GatewayRecord>& table, int preferred)
{
    if (preferred == heard.shown) {
        return;
    }
    auto slot = std::find_if(heard.others.begin(), heard.others.end(),
                             [preferred](const auto& other) { return other.first == preferred; });
    if (slot == heard.others.end()) {
        return;
    }
    // The record shown so far takes the preferred one's place among the others; the order by
    // adapter number is kept.
    std::swap(table, slot->second);
    slot->first = heard.shown;
    heard.shown = preferred;
    std::sort(heard.others.begin(), heard.others.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<int> CQuarnelView::DisagreeingAdapters(GatewayKey key) const
{
    std::vector<int> adapters;
    const auto heard = m_heard.find(key);
    if (heard != m_heard.end() && heard->second.disagree) {
        adapters.push_back(heard->second.shown);
        for (const auto& [adapter, record] : heard->second.others) {
            adapters.push_back(adapter);
        }
        std::sort(adapters.begin(), adapters.end());
    }
    return adapters;
}

QStringList CQuarnelView::DisagreeingAdapterNames(GatewayKey key, bool systemNames) const
{
    QStringList names;
    for (const int adapter : DisagreeingAdapters(key)) {
        const auto found = m_adapters.find(adapter);
        names << (found != m_adapters.end()
                      ? QString::fromStdString(systemNames ? found->second.name : found->second.info.description)
                                            : QStringLiteral("et ukendt netkort"));
    }
    return names;
}

std::vector<GatewayKey> CQuarnelView::DisagreeingKeys() const
{
    std::vector<GatewayKey> keys;
    for (const auto& [key, heard] : m_heard) {
        if (heard.disagree) {
            keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

uint64_t CQuarnelView::DeviceRevision(GatewayKey key) const
{
    const auto found = m_deviceMarks.find(key);
    return found != m_deviceMarks.end() ? found->second.revision : 0;
}

CQuarnelView::DeviceMark CQuarnelView::MarkOf(GatewayKey key) const
{
    const auto found = m_deviceMarks.find(key);
    return found != m_deviceMarks.end() ? found->second : DeviceMark{};
}

bool CQuarnelView::IsOnChosenAdapter(GatewayKey key) const
{
    const auto found = m_deviceMarks.find(key);
    if (found == m_deviceMarks.end()) {
        return false;
    }
    const uint64_t adapters = found->second.adapters;
    return adapters == 0 || (m_chosenIndex >= 0 && m_chosenIndex < MAX_SEARCHED_ADAPTERS &&
                             (adapters & (uint64_t{1} << m_chosenIndex)) != 0);
}

bool CQuarnelView::ChosenAdapterHasAll() const
{
    return GatewayCount(m_chosenIndex) + m_unknownAdapterCount == m_devices.size();
}

std::optional<int> CQuarnelView::AnswerAdapter(GatewayKey key) const
{
    const auto found = m_deviceMarks.find(key);
    if (found == m_deviceMarks.end() || found->second.adapters == 0) {
        return std::nullopt;
    }
    return SlotOf(found->second.adapters);
}

std::optional<AdapterInfo> CQuarnelView::AdapterForDevice(GatewayKey key) const
{
    if (const auto adapter = AnswerAdapter(key)) {
        const auto found = m_adapters.find(*adapter);
        if (found != m_adapters.end()) {
            // Gone: its gateways cannot be reached from another adapter.
            return IsAdapterPresent(*adapter) ? std::optional(found->second.info) : std::nullopt;
        }
    }
    return GetChosenAdapter();
}

ReceiveHealth CQuarnelView::SearchReceiveHealth() const
{
    ReceiveHealth health;
    health.gateways = m_devices.size();
    health.lostReplies = m_receiveSource.DroppedDatagrams() - m_dropsAtSearch;
    health.bufferBytes = m_receiveSource.ReceiveBufferBytes();
    return health;
}

void CQuarnelView::UpdateReceiveNotice()
{
    const ReceiveHealth health = SearchReceiveHealth();
    QString notice = LostRepliesText(health);
    if (notice.isEmpty() && health.BufferSmall() && (!m_smallBufferSaid || m_smallBufferSaidThisSearch)) {
        notice = SmallBufferText(health);
        m_smallBufferSaid = true;
        m_smallBufferSaidThisSearch = true;
    }
    if (notice != m_receiveNotice) {
        m_receiveNotice = notice;
        if (m_list != nullptr) {
            m_list->SetReceiveNotice(notice);
        }
    }
}

GatewayRecord* CQuarnelView::SelectedDevice() const
{
    const auto key = m_list != nullptr ? m_list->SelectedKey() : std::nullopt;
    if (!key) {
        return nullptr;
    }
    const auto found = m_devices.find(*key);
    return found != m_devices.end() ? found->second.get() : nullptr;
}

void CQuarnelView::SetSelectedMacText(const QString& macText)
{
    m_selectedMacText = macText;
}

// ---------------------------------------------------------------------------------------------
// Timers

void CQuarnelView::OnRefreshTick()
{
    // Drops leave no datagram to mark the list dirty, so reception is looked at on every tick.
    UpdateReceiveNotice();
    if (m_countsChanged) {
        m_countsChanged = false;
        emit GatewayCountsChanged();
    }
    if (!m_listDirty) {
        return;
    }
    m_listDirty = false;
    if (m_list != nullptr) {
        m_list->RebuildList();
    }
}

void CQuarnelView::OnNoAnswerTimeout()
{
    m_noAnswerTimer.stop();
    Prompt(NoAnswerText(m_firewallUnchecked), QString::fromUtf8(NO_ANSWER_CAPTION), PromptIcon::Warning);
}

void CQuarnelView::Prompt(const QString& text, const QString& caption, PromptIcon icon)
{
    m_prompter.Show(PromptMessage{text, caption, icon, PromptButtons::Ok});
}

} // namespace quarnel
