#include "discovery/core/CQuarnelView.h"

#include "device/ComProtocolVer2.h"
#include "device/DatagramSource.h"
#include "device/V1Messages.h"
#include "discovery/core/Clock.h"
#include "discovery/core/GatewayListPort.h"
#include "protocol/FrameCodec.h"

#include <algorithm>

namespace quarnel {

namespace {

constexpr size_t V1_ANSWER_FRAME_LENGTH = 13;
constexpr size_t V1_STATUS_BYTES = V1_STATUS_FRAME_LENGTH - V1_HEADER_LENGTH;

constexpr const char* UNKNOWN_NAME = "<--Navn ukendt-->";

} // namespace

CQuarnelView::CQuarnelView(const ViewSeams& seams, QObject* parent)
    : QObject(parent), m_sender(seams.sender), m_receiveSource(seams.receiveSource), m_clock(seams.clock),
      m_information(seams.networkInformation), m_prompter(seams.prompter),
      m_search(seams.sender, seams.receiveSource),
      m_router(seams.sender, seams.clock, [this](const MacAddress& mac) {
          // Tied to the adapter the exchange's requests go out on: answers heard elsewhere come
          // from another device, or reach the gateway's list entry in the ordinary way.
          const GatewayKey key = KeyOf(mac);
          const int chosen = m_choice.ChosenNumber();
          const int receive = m_table.Contains(key) ? m_table.Preferred(key) : chosen >= 0 ? chosen : UNKNOWN_ADAPTER;
          return FrameRouter::Route{receive, AdapterForDevice(key)};
      })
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
}

CQuarnelView::~CQuarnelView()
{
    m_receiveSource.SetHandler(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Adapters and PC information

void CQuarnelView::ReadPcInformation()
{
    ShowRowsCurrent(true);
    m_choice.Reset({});
    m_searched = false;
    m_pcName.clear();
    m_domainText.clear();

    const AdapterList list = m_information.ReadAdapters();
    switch (list.status) {
    case AdapterListStatus::NoMemory:
        Prompt(QStringLiteral("Fejl ved allokering af hukommelse"), {}, PromptIcon::Warning);
        break;
    case AdapterListStatus::NoMemoryRetry:
        Prompt(QStringLiteral("Fejl ved allokering af hukommelse (2)"), {}, PromptIcon::Warning);
        break;
    case AdapterListStatus::Failed:
        Prompt(QStringLiteral("GetAdaptersInfo returned %1").arg(list.code), {}, PromptIcon::Warning);
        break;
    case AdapterListStatus::Exception:
        Prompt(QStringLiteral("Exception fanget i GetAdaptersInfo - GetLastError: %1").arg(list.code), {},
               PromptIcon::Warning);
        break;
    case AdapterListStatus::Ok:
        m_choice.Reset(list.adapters);
        break;
    }
    m_table.SetAdapterCount(0);
    m_table.SetAdapterCount(m_choice.Adapters().size());
    m_table.SetChosen(m_choice.ChosenNumber());
    if (list.status == AdapterListStatus::NoMemory || list.status == AdapterListStatus::NoMemoryRetry) {
        return;
    }

    std::string domain = m_information.DnsDomain();
    if (domain.empty()) {
        domain = m_information.NetBiosName();
    }
    m_domainText = QString::fromStdString(domain);
    const auto name = m_information.ComputerName();
    m_pcName = name ? QString::fromStdString(*name) : QString::fromUtf8(UNKNOWN_NAME);
}

void CQuarnelView::OnAdaptersChanged(const std::vector<NetworkAdapter>& adapters)
{
    const AdapterChoice::Update update = m_choice.Apply(adapters);
    m_table.SetAdapterCount(m_choice.Adapters().size());
    m_table.SetChosen(m_choice.ChosenNumber());
    emit AdaptersChanged();

    const int chosen = m_choice.ChosenNumber();
    ShowRowsCurrent(chosen < 0 || m_choice.IsPresent(chosen));
    const std::optional<AdapterInfo> chosenNow = m_choice.Chosen();
    if (chosenNow && chosenNow != update.chosenBefore) {
        m_shownAdapter = *chosenNow;
        emit AdapterShown();
    }
    // A new adapter, or one back, besides the chosen: worth a search only when the chosen one found
    // nothing, so that the offer to switch can appear; otherwise the list stays as the user sees it.
    const bool chosenFoundNone = m_searched && GatewayCount(chosen) == 0;
    if (chosenNow && (!update.chosenWasPresent || chosenNow->address != update.chosenBefore->address ||
                      (update.othersArrived && chosenFoundNone))) {
        // Back, or on another network: what the list showed was heard elsewhere.
        const bool onlyForAnOffer = update.chosenWasPresent && chosenNow->address == update.chosenBefore->address;
        StartSearch();
        if (onlyForAnOffer) {
            // Searched only so that another adapter's gateways can be offered: the user did not
            // ask, and already knows that the chosen adapter found none.
            m_noAnswerTimer.stop();
        }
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
                                        .arg(QString::fromStdString(
                                            m_choice.Adapters().at(m_choice.ChosenNumber()).name)));
}

void CQuarnelView::Choose(int index)
{
    m_choice.Choose(index);
    m_table.SetChosen(index);
}

void CQuarnelView::OnAdapterChanged(int index)
{
    Choose(index);
    if (!m_choice.Chosen()) {
        if (m_choice.Adapters().contains(index)) {
            ShowAdapter(index); // gone: the list says so; nothing is sent from it
        }
        return;
    }
    ShowAdapter(index);
    StartSearchWithProgress();
}

void CQuarnelView::ShowAdapter(int index)
{
    Choose(index);
    m_shownAdapter = m_choice.Adapters().at(index).info;
    ShowRowsCurrent(m_choice.IsPresent(index));
    // A gateway heard on several adapters is shown as the chosen one heard it, if it did: that is
    // where its requests go out now.
    m_table.ShowChosen();
    emit AdapterShown();
}

void CQuarnelView::SwitchAdapter(int index)
{
    if (!m_choice.Adapters().contains(index)) {
        return;
    }
    ShowAdapter(index);
    // The replies are all in the table already; the list only shows another adapter's share.
    m_listDirty = true;
    m_table.MarkCountsChanged();
    OnRefreshTick();
}

std::optional<int> CQuarnelView::AdapterOffer() const
{
    const int chosen = m_choice.ChosenNumber();
    if (GatewayCount(chosen) > 0) {
        return std::nullopt;
    }
    std::optional<int> best;
    for (const auto& [number, adapter] : m_choice.Adapters()) {
        if (number != chosen && GatewayCount(number) > 0 && (!best || GatewayCount(number) > GatewayCount(*best))) {
            best = number;
        }
    }
    return best;
}

bool CQuarnelView::ApplyStartUpChoice()
{
    const int chosen = m_choice.ChosenNumber();
    if (chosen < 0 || GatewayCount(chosen) > 0) {
        return false;
    }
    std::optional<int> only;
    for (const auto& [number, adapter] : m_choice.Adapters()) {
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

QStringList CQuarnelView::PcDnsServers() const
{
    QStringList servers;
    for (const std::string& server : DnsServers()) {
        servers.append(QString::fromStdString(server));
    }
    return servers;
}

std::vector<std::string> CQuarnelView::DnsServers() const
{
    return m_information.DnsServers().value_or(std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// Search

void CQuarnelView::StartSearch()
{
    if (m_list != nullptr) {
        m_list->ClearRows();
    }
    m_table.Clear();
    m_searched = true;
    emit GatewayCountsChanged();
    m_search.Begin();
    UpdateReceiveNotice();
    if (!m_refreshTimer.isActive()) {
        m_refreshTimer.start();
    }
    m_search.SendRequests(m_choice.Searched(), m_choice.Chosen());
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

// ---------------------------------------------------------------------------------------------
// Receiving

void CQuarnelView::OnSocketData(const uint8_t* datagram, size_t length, uint32_t interfaceIndex)
{
    // The bytes are scanned where they lie: nothing reached from a dispatch runs an event loop, so
    // no other dispatch can start before this one returns, and every read stays within them.
    const int arrival = m_choice.NumberOfInterface(interfaceIndex);
    m_noAnswerTimer.stop();
    const size_t size = datagram != nullptr ? std::min(length, DATAGRAM_BUFFER_SIZE) : 0;
    size_t at = 0;
    while (at < size) {
        const uint8_t* p = datagram + at;
        const size_t n = size - at;
        size_t used = 1;
        switch (FrameGenerationOf(p, n)) {
        case FrameGeneration::V1:
            used = DispatchV1(p, n, arrival);
            break;
        case FrameGeneration::V2:
            used = DispatchV2(p, n, arrival);
            break;
        case FrameGeneration::None:
            break;
        }
        at += std::max<size_t>(used, 1);
    }
    m_listDirty = true;
}

size_t CQuarnelView::DispatchV1(const uint8_t* p, size_t n, int arrival)
{
    const V1FrameView frame = ReadV1Frame(p, n);
    if (m_router.Intercepts()) {
        // An exchange's gateway's frames are its own; while a dialog is open nothing else is read.
        if (m_router.Deliver(frame.mac, arrival, p, n) || m_router.IsListHeld()) {
            return n;
        }
    }
    switch (frame.command) {
    case V1_ANSWER:
        // An answer belongs to a configuration exchange, which subscribes to its gateway; one
        // that arrives outside any is dropped.
        return std::min(n, V1_ANSWER_FRAME_LENGTH);
    case V1_STATUS_REPLY: {
        const size_t available = n > V1_HEADER_LENGTH ? std::min(n - V1_HEADER_LENGTH, V1_STATUS_BYTES) : 0;
        m_table.Store(DecodeV1Status(available > 0 ? p + V1_HEADER_LENGTH : nullptr, available), arrival);
        StampGroupTitle();
        return std::min(n, V1_STATUS_FRAME_LENGTH);
    }
    default:
        // An unknown command: the rest of the datagram cannot be trusted to hold frames.
        return n;
    }
}

size_t CQuarnelView::DispatchV2(const uint8_t* p, size_t n, int arrival)
{
    size_t consumed = 0;
    const V2Header header = ParseV2Header(p + 2, n - 2, consumed);
    if (m_router.Intercepts()) {
        if (m_router.Deliver(header.mac, arrival, p, n) || m_router.IsListHeld()) {
            return n;
        }
    }
    if (header.command == V2_STATUS_REPLY) {
        m_table.Store(ComProtocolVer2::ParseStatusReply(p + 2, n - 2, consumed), arrival);
        StampGroupTitle();
    }
    return 2 + consumed;
}

void CQuarnelView::StampGroupTitle()
{
    if (m_list == nullptr || !m_rowsCurrent) {
        // The title says why the list is not current until the adapter is back.
        return;
    }
    // The stamp has a resolution of one second, and reading the local time is dear next to
    // decoding a reply: within the same second a burst of replies reuses the text.
    const int64_t second = m_clock.SecondsSinceEpoch();
    if (second == m_stampSecond && !m_stampText.isEmpty()) {
        return;
    }
    m_stampSecond = second;
    m_stampText = m_clock.LocalNow().toString(QStringLiteral("'Gateways  (opdateret 'yyyy-MM-dd  HH:mm:ss')'"));
    m_list->SetGroupTitle(m_stampText);
}

// ---------------------------------------------------------------------------------------------
// The table as the list and the dialogs see it

QStringList CQuarnelView::DisagreeingAdapterNames(GatewayKey key, bool systemNames) const
{
    QStringList names;
    for (const int adapter : DisagreeingAdapters(key)) {
        const auto found = m_choice.Adapters().find(adapter);
        names << (found != m_choice.Adapters().end()
                      ? QString::fromStdString(systemNames ? found->second.name : found->second.info.description)
                      : QStringLiteral("et ukendt netkort"));
    }
    return names;
}

bool CQuarnelView::ChosenAdapterHasAll() const
{
    return GatewayCount(m_choice.ChosenNumber()) + m_table.UnknownCount() == m_table.Devices().size();
}

std::optional<int> CQuarnelView::AnswerAdapter(GatewayKey key) const
{
    const int preferred = m_table.Preferred(key);
    return preferred != UNKNOWN_ADAPTER ? std::optional(preferred) : std::nullopt;
}

std::optional<AdapterInfo> CQuarnelView::AdapterForDevice(GatewayKey key) const
{
    if (const auto adapter = AnswerAdapter(key); adapter && m_choice.Adapters().contains(*adapter)) {
        // Gone: its gateways cannot be reached from another adapter.
        return m_choice.Present(*adapter);
    }
    return m_choice.Chosen();
}

std::optional<AdapterInfo> CQuarnelView::AdapterFor(const GatewayRecord* record) const
{
    return record != nullptr ? AdapterForDevice(KeyOf(*record)) : m_choice.Chosen();
}

FrameContext& CQuarnelView::SecureFrames()
{
    return m_search.Protocol().Context();
}

GatewayRecord* CQuarnelView::SelectedDevice() const
{
    const auto key = m_list != nullptr ? m_list->SelectedKey() : std::nullopt;
    if (!key) {
        return nullptr;
    }
    const auto found = m_table.Devices().find(*key);
    return found != m_table.Devices().end() ? found->second.get() : nullptr;
}

void CQuarnelView::UpdateReceiveNotice()
{
    if (m_search.UpdateNotice(m_table.Devices().size()) && m_list != nullptr) {
        m_list->SetReceiveNotice(m_search.Notice());
    }
}

// ---------------------------------------------------------------------------------------------
// Timers

void CQuarnelView::OnRefreshTick()
{
    // Drops leave no datagram to mark the list dirty, so reception is looked at on every tick.
    UpdateReceiveNotice();
    if (m_table.TakeCountsChanged()) {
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
