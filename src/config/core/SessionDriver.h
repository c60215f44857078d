#pragma once

#include "config/core/ConfigSession.h"
#include "discovery/core/GatewayLink.h"

#include <deque>
#include <functional>
#include <QObject>
#include <QTimer>

namespace quarnel {

// Runs one ConfigSession over the program's network side: it subscribes to the session's gateway
// for as long as it lives, feeds the session each frame and the time when its deadline passes,
// sends the frames the session queues, and hands its events to the owner, in order.
//
// The owner gets one event at a time: while its handler runs, even inside a modal box's loop, the
// next event waits, and comes once the handler has returned. Events caused by a received frame
// reach the owner after the receive path has returned, from the event loop. Events caused by the
// owner's own call (Pump) reach it before Pump returns, unless the call comes from a handler:
// then they follow its return. The owner may destroy the driver from its event handler.
class SessionDriver final : public QObject
{
public:
    using EventHandler = std::function<void(const SessionEvent&)>;

    // `link` and `session` must outlive the driver.
    SessionDriver(GatewayLink& link, ConfigSession& session, EventHandler handler);
    ~SessionDriver() override;
    SessionDriver(const SessionDriver&) = delete;
    SessionDriver& operator=(const SessionDriver&) = delete;

    // Call after each call into the session from the owner's side: sends what it queued, arms its
    // deadline and hands over its events now.
    void Pump();
    // Forgets the events not yet handed over: their owner has gone.
    void DropPending() { m_pending.clear(); }
    // The time to give the session's calls.
    SessionTime Now() const;

private:
    void OnFrame(const uint8_t* frame, size_t length);
    void OnDeadline();
    void SendQueued();
    void Arm();
    // Hands the pending events to the owner, one by one, while the driver lives; nothing while a
    // handler further down the stack is running (it takes them when it returns).
    void Deliver();

    GatewayLink& m_link;
    ConfigSession& m_session;
    EventHandler m_handler;
    FrameSubscription m_subscription;
    QTimer m_deadline;
    std::deque<SessionEvent> m_pending;
    bool m_deliveryQueued = false;
    bool m_delivering = false;
};

} // namespace quarnel
