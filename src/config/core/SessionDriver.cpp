/*
 * Connects a ConfigSession to the GatewayLink and to Qt's event loop. Each entry point runs the
 * same sequence: the owner's Pump, a received frame, or the deadline timer. The session gets its
 * input, its queued frames are sent, the single-shot timer is re-armed to its next deadline, and
 * its events are moved into m_pending. Deliver drains m_pending one event at a time. m_delivering
 * guards it against re-entry, and a QPointer guards it against the handler destroying the driver.
 */
#include "config/core/SessionDriver.h"

#include "discovery/core/Clock.h"
#include "protocol/SecretWipe.h"

#include <algorithm>
#include <QPointer>

namespace quarnel {

SessionDriver::SessionDriver(GatewayLink& link, ConfigSession& session, EventHandler handler)
    : m_link(link), m_session(session), m_handler(std::move(handler))
{
    m_deadline.setSingleShot(true);
    m_deadline.callOnTimeout(this, [this] { OnDeadline(); });
    m_subscription = m_link.SubscribeGateway(
        m_session.Mac(), [this](const uint8_t* frame, size_t length) { OnFrame(frame, length); });
}

SessionDriver::~SessionDriver() = default;

SessionTime SessionDriver::Now() const
{
    return m_link.LinkClock().MonotonicMilliseconds();
}

void SessionDriver::Pump()
{
    SendQueued();
    Arm();
    for (SessionEvent& event : m_session.TakeEvents()) {
        m_pending.push_back(std::move(event));
    }
    Deliver();
}

void SessionDriver::OnFrame(const uint8_t* frame, size_t length)
{
    m_session.OnFrame(frame, length, Now());
    SendQueued();
    Arm();
    std::vector<SessionEvent> events = m_session.TakeEvents();
    if (events.empty()) {
        return;
    }
    for (SessionEvent& event : events) {
        m_pending.push_back(std::move(event));
    }
    // Not from inside the receive path: the owner may answer with a modal dialog.
    if (!m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_deliveryQueued = false;
                Deliver();
            },
            Qt::QueuedConnection);
    }
}

void SessionDriver::OnDeadline()
{
    m_session.OnTime(Now());
    Pump();
}

void SessionDriver::SendQueued()
{
    for (std::vector<uint8_t>& frame : m_session.TakeFrames()) {
        m_link.SendToGateway(m_session.Mac(), frame.data(), frame.size());
        // Each frame is wiped once it is sent, since frames can carry passwords or keys.
        SecretWipe(frame.data(), frame.size());
    }
}

void SessionDriver::Arm()
{
    const std::optional<SessionTime> deadline = m_session.NextDeadline();
    if (!deadline) {
        m_deadline.stop();
        return;
    }
    // A deadline already past gives 0, so the timer fires on the next loop turn. The wait is
    // capped at one day to fit an int; an early firing only re-arms through OnDeadline and Pump.
    const SessionTime wait = std::max<SessionTime>(0, *deadline - Now());
    m_deadline.start(static_cast<int>(std::min<SessionTime>(wait, 24 * 3600 * 1000)));
}

void SessionDriver::Deliver()
{
    if (m_delivering) {
        return;
    }
    m_delivering = true;
    const QPointer<SessionDriver> alive(this);
    // alive is checked before each event. If a handler deletes the driver, the loop stops without
    // touching members, and m_delivering is not reset.
    while (alive && !m_pending.empty()) {
        const SessionEvent event = std::move(m_pending.front());
        m_pending.pop_front();
        m_handler(event);
    }
    if (alive) {
        m_delivering = false;
    }
}

} // namespace quarnel
