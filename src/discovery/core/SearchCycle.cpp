/*
 * Sends a search's requests and judges how its replies arrived. Begin records the drop counter and
 * clears the per-search warning flag. SendRequests sends v2 requests through the protocol object,
 * then v1 broadcasts directly. Health and UpdateNotice measure against what Begin recorded, so
 * Begin must come first in each search, or earlier searches' drops are counted too.
 */
#include "discovery/core/SearchCycle.h"

#include "device/DatagramSender.h"
#include "device/DatagramSource.h"
#include "device/V1Messages.h"

#include <QThread>

namespace quarnel {

SearchCycle::SearchCycle(DatagramSender& sender, DatagramSource& receiveSource)
    : m_sender(sender), m_receiveSource(receiveSource)
{
    m_protocol.SetSender(&m_sender);
}

void SearchCycle::Begin()
{
    m_dropsAtSearch = m_receiveSource.DroppedDatagrams();
    m_smallBufferSaidThisSearch = false;
}

void SearchCycle::SendRequests(const std::vector<AdapterInfo>& adapters, const std::optional<AdapterInfo>& chosen)
{
    for (const AdapterInfo& adapter : adapters) {
        m_protocol.SetAdapter(adapter);
        m_protocol.SendStatusRequest();
    }
    if (chosen) {
        m_protocol.SetAdapter(*chosen);
    }
    // A pause given through SetPause replaces the real 25 ms sleep, so the thread need not block.
    if (m_pause) {
        m_pause(SEARCH_PAUSE_MS);
    } else {
        QThread::msleep(SEARCH_PAUSE_MS);
    }
    const std::vector<uint8_t> request = BuildV1Frame(V1_STATUS_REQUEST, BROADCAST_MAC, nullptr, 0);
    for (const AdapterInfo& adapter : adapters) {
        m_sender.SendBroadcast(adapter, request.data(), request.size());
    }
}

ReceiveHealth SearchCycle::Health(size_t gateways) const
{
    ReceiveHealth health;
    health.gateways = gateways;
    health.lostReplies = m_receiveSource.DroppedDatagrams() - m_dropsAtSearch;
    health.bufferBytes = m_receiveSource.ReceiveBufferBytes();
    return health;
}

bool SearchCycle::UpdateNotice(size_t gateways)
{
    const ReceiveHealth health = Health(gateways);
    QString notice = LostRepliesText(health);
    // Lost replies take precedence. The small-buffer text is produced in the first search where it
    // applies, and again on later calls in that search; later searches skip it because
    // m_smallBufferSaid stays set.
    if (notice.isEmpty() && health.BufferSmall() && (!m_smallBufferSaid || m_smallBufferSaidThisSearch)) {
        notice = SmallBufferText(health);
        m_smallBufferSaid = true;
        m_smallBufferSaidThisSearch = true;
    }
    // Returns true only when the text differs from the stored one, so callers hear only of
    // changes.
    if (notice == m_notice) {
        return false;
    }
    m_notice = notice;
    return true;
}

} // namespace quarnel
