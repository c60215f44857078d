#pragma once

#include "device/MacAddress.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace quarnel {

class Clock;

// A frame from one gateway: the bytes from its magic (F3 F4 or F3 F5) to the end of the datagram,
// read-only and valid during the call only.
using GatewayFrameHandler = std::function<void(const uint8_t* frame, size_t length)>;

// Ends its subscription when it goes. Move-only; a default-made one holds nothing.
class FrameSubscription
{
public:
    FrameSubscription() = default;
    explicit FrameSubscription(std::function<void()> end) : m_end(std::move(end)) {}
    ~FrameSubscription() { Reset(); }
    FrameSubscription(FrameSubscription&& other) noexcept : m_end(std::move(other.m_end))
    {
        other.m_end = nullptr;
    }
    FrameSubscription& operator=(FrameSubscription&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_end = std::move(other.m_end);
            other.m_end = nullptr;
        }
        return *this;
    }
    FrameSubscription(const FrameSubscription&) = delete;
    FrameSubscription& operator=(const FrameSubscription&) = delete;

    void Reset()
    {
        if (m_end) {
            auto end = std::move(m_end);
            m_end = nullptr;
            end();
        }
    }
    bool Active() const { return static_cast<bool>(m_end); }

private:
    std::function<void()> m_end;
};

// What a configuration exchange needs of the program's network side: the frames of one gateway,
// and a way to send it frames. The view is the real one; tests hand in fakes.
//
// Several subscriptions may name the same gateway (a dialog opened from another): the newest one
// receives its frames, and when it ends the one before it receives them again. While any
// subscription is held, no other gateway's frames change the list.
class GatewayLink
{
public:
    virtual ~GatewayLink() = default;

    // `handler` is called synchronously from the receive path for each frame `mac` sends, until the
    // returned subscription ends. The handler must not open modal windows.
    virtual FrameSubscription SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler) = 0;
    // Sends a whole frame (from its magic) towards `mac`, through the adapter that gateway answered
    // on, else the chosen one. False when there is no adapter to send through.
    virtual bool SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length) = 0;
    // The clock the deadlines of requests are measured by.
    virtual const Clock& LinkClock() const = 0;

protected:
    GatewayLink() = default;
    GatewayLink(const GatewayLink&) = default;
    GatewayLink& operator=(const GatewayLink&) = default;
};

} // namespace quarnel
