/*
 * Routes frames between configuration exchanges and their gateways. Each subscription keeps the
 * route its gateway had when it was made, and both delivery and sending go by the newest
 * subscription to a MAC address. The ends handed out capture this, so they must run before the
 * router goes.
 */
#include "discovery/core/FrameRouter.h"

#include "device/DatagramSender.h"

#include <algorithm>

namespace quarnel {

FrameRouter::FrameRouter(DatagramSender& sender, const Clock& clock, RouteOf routeOf)
    : m_sender(sender), m_clock(clock), m_routeOf(std::move(routeOf))
{}

FrameSubscription FrameRouter::HoldList()
{
    ++m_listHolds;
    return FrameSubscription([this] { --m_listHolds; });
}

FrameSubscription FrameRouter::SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler)
{
    // Ids start at 1 and are never reused, so an ending erases only its own entry even after
    // others have ended.
    const uint64_t id = ++m_lastId;
    m_subscribers.push_back({id, mac, std::move(handler), m_routeOf(mac)});
    return FrameSubscription([this, id] {
        std::erase_if(m_subscribers, [id](const Subscriber& subscriber) { return subscriber.id == id; });
    });
}

bool FrameRouter::SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length)
{
    const auto subscriber = std::find_if(m_subscribers.rbegin(), m_subscribers.rend(),
                                         [&mac](const Subscriber& s) { return s.mac == mac; });
    const std::optional<AdapterInfo> adapter =
        subscriber != m_subscribers.rend() ? subscriber->route.sendAdapter : m_routeOf(mac).sendAdapter;
    if (!adapter || frame == nullptr || length == 0) {
        return false;
    }
    return m_sender.SendBroadcast(*adapter, frame, length);
}

bool FrameRouter::Deliver(const MacAddress& mac, int arrival, const uint8_t* frame, size_t length)
{
    for (auto it = m_subscribers.rbegin(); it != m_subscribers.rend(); ++it) {
        if (it->mac == mac) {
            // Only the newest subscription decides: one on adapter 1 refuses a frame from adapter
            // 0 even when an older one sits on 0.
            if (it->route.receiveAdapter != arrival) {
                return false;
            }
            // The handler may end its own subscription (or any other): it runs on a copy.
            const GatewayFrameHandler handler = it->handler;
            handler(frame, length);
            // Nothing reads the entry after the call, since the handler may have erased it.
            return true;
        }
    }
    return false;
}

} // namespace quarnel
