#pragma once

#include "device/ComProtocolVer2.h"
#include "discovery/core/Clock.h"
#include "discovery/core/GatewayLink.h"
#include "support/Bytes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quarnel::test {

// The network side as a configuration exchange sees it, without a socket: frames to a gateway are
// recorded, and a frame a test hands in goes to the newest subscriber of its sender, as the view
// routes it; a frame nobody subscribed to is dropped.
class FakeGatewayLink final : public GatewayLink
{
public:
    struct Sent
    {
        MacAddress mac;
        std::vector<uint8_t> bytes;
    };

    FrameSubscription SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler) override
    {
        const uint64_t id = ++m_lastId;
        m_subscribers.push_back({id, mac, std::move(handler)});
        return FrameSubscription(
            [this, id] { std::erase_if(m_subscribers, [id](const Subscriber& s) { return s.id == id; }); });
    }
    bool SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length) override
    {
        sent.push_back({mac, std::vector<uint8_t>(frame, frame + length)});
        return true;
    }
    const Clock& LinkClock() const override { return m_clock; }

    // A v2 frame from the byte after its magic F3 F5, as the support's gateway frames are built.
    void ReceiveV2(const std::vector<uint8_t>& afterMagic)
    {
        const std::vector<uint8_t> frame = Join({Bytes{0xF3, 0xF5}, afterMagic});
        MacAddress from{};
        if (afterMagic.size() >= 8) {
            std::copy(afterMagic.begin() + 2, afterMagic.begin() + 8, from.begin());
        }
        for (auto it = m_subscribers.rbegin(); it != m_subscribers.rend(); ++it) {
            if (it->mac == from) {
                const GatewayFrameHandler handler = it->handler;
                handler(frame.data(), frame.size());
                return;
            }
        }
    }
    size_t Subscribers() const { return m_subscribers.size(); }

    std::vector<Sent> sent;

private:
    struct Subscriber
    {
        uint64_t id;
        MacAddress mac;
        GatewayFrameHandler handler;
    };
    std::vector<Subscriber> m_subscribers;
    uint64_t m_lastId = 0;
    SystemClock m_clock;
};

} // namespace quarnel::test
