#pragma once

#include "device/AdapterInfo.h"
#include "device/ComProtocolVer2.h"
#include "discovery/core/ReceiveHealth.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <vector>

namespace quarnel {

class DatagramSender;
class DatagramSource;

// The requests of a search and how its replies were received: the requests go out in pairs on
// every searched adapter, the lost replies and the receive buffer are judged per search.
class SearchCycle
{
public:
    static constexpr int SEARCH_PAUSE_MS = 25;

    // Neither is owned; both must outlive the cycle.
    SearchCycle(DatagramSender& sender, DatagramSource& receiveSource);

    // Blocks the thread for the pause between the two requests of a search (unset: a real pause).
    void SetPause(std::function<void(int milliseconds)> pause) { m_pause = std::move(pause); }

    // A search starts: the replies lost from now on are this search's.
    void Begin();
    // One pair of requests per adapter: every v2 request, the pause, every v1 request. The
    // protocol object is left on `chosen`: a dialog's copy of it starts from there.
    void SendRequests(const std::vector<AdapterInfo>& adapters, const std::optional<AdapterInfo>& chosen);

    ReceiveHealth Health(size_t gateways) const;
    // Works out what the user must know about the reception now; true when that changed. The
    // small-buffer warning is given once: in the first search it applies to, and no other.
    bool UpdateNotice(size_t gateways);
    const QString& Notice() const { return m_notice; }

    ComProtocolVer2& Protocol() { return m_protocol; }
    const ComProtocolVer2& Protocol() const { return m_protocol; }

private:
    DatagramSender& m_sender;
    DatagramSource& m_receiveSource;
    ComProtocolVer2 m_protocol;
    std::function<void(int)> m_pause;
    uint64_t m_dropsAtSearch = 0;
    QString m_notice;
    bool m_smallBufferSaid = false;
    bool m_smallBufferSaidThisSearch = false;
};

} // namespace quarnel
