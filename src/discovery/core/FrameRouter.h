#pragma once

#include "device/AdapterInfo.h"
#include "discovery/core/GatewayLink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quarnel {

class Clock;
class DatagramSender;

// Hands a configuration exchange the frames of its gateway and sends the exchange's frames out.
// A subscription is tied to the adapter its gateway answered on when it starts: it is given only
// frames that arrived there, and frames sent to its gateway go out there.
class FrameRouter final : public GatewayLink
{
public:
    // Where a gateway is reached: the adapter its frames must arrive on (UNKNOWN_ADAPTER: one
    // the view does not know), and the one its frames go out on (none: nowhere to send).
    struct Route
    {
        int receiveAdapter = -1;
        std::optional<AdapterInfo> sendAdapter;
    };
    using RouteOf = std::function<Route(const MacAddress& mac)>;

    // None is owned; each must outlive the router.
    FrameRouter(DatagramSender& sender, const Clock& clock, RouteOf routeOf);
    FrameRouter(const FrameRouter&) = delete;
    FrameRouter& operator=(const FrameRouter&) = delete;

    FrameSubscription SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler) override;
    bool SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length) override;
    const Clock& LinkClock() const override { return m_clock; }

    // An open configuration dialog holds the list: while any hold lives, no reply reaches the
    // table. A subscription alone holds nothing.
    FrameSubscription HoldList();
    bool IsListHeld() const { return m_listHolds > 0; }
    // Whether a received frame may be kept from the table: a subscription may take it, or the list
    // is held.
    bool Intercepts() const { return m_listHolds > 0 || !m_subscribers.empty(); }

    // Hands a frame from `mac`, arrived on adapter `arrival`, to the newest subscription to it,
    // when it arrived on that subscription's adapter. False when it was not handed over.
    bool Deliver(const MacAddress& mac, int arrival, const uint8_t* frame, size_t length);

private:
    struct Subscriber
    {
        uint64_t id = 0;
        MacAddress mac{};
        GatewayFrameHandler handler;
        Route route;
    };

    DatagramSender& m_sender;
    const Clock& m_clock;
    RouteOf m_routeOf;
    // Oldest first: the newest subscription to a gateway takes its frames.
    std::vector<Subscriber> m_subscribers;
    uint64_t m_lastId = 0;
    int m_listHolds = 0;
};

} // namespace quarnel
