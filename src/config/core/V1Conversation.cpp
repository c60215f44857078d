/*
 * Keeps a stack of listeners over one session and its driver: the driver's events reach only the
 * handler of the latest open turn. Ending that top turn cancels the session's request and drops
 * what the driver still holds, so the turn below resumes without stale answers. Each turn holds a
 * plain pointer back and ends itself on destruction or move-assignment.
 */
#include "config/core/V1Conversation.h"

#include <algorithm>

namespace quarnel {

V1Conversation::V1Conversation(GatewayLink& link, const MacAddress& mac, RetryPolicy policy)
    : m_session(mac, policy),
      m_driver(link, m_session, [this](const SessionEvent& event) { OnEvent(event); })
{}

V1Conversation::~V1Conversation() = default;

V1Conversation::Turn V1Conversation::TakeTurn(EventHandler handler)
{
    // Ids start at 1, so the id 0 of a default Turn never matches a listener.
    const int id = ++m_lastId;
    m_listeners.push_back({id, std::move(handler)});
    return Turn(this, id);
}

void V1Conversation::OnEvent(const SessionEvent& event)
{
    if (m_listeners.empty()) {
        return;
    }
    // A copy: the handler may end its turn, or take another.
    const EventHandler handler = m_listeners.back().handler;
    handler(event);
}

void V1Conversation::EndTurn(int id)
{
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                 [id](const Listener& listener) { return listener.id == id; });
    if (it == m_listeners.end()) {
        return;
    }
    // Ending a turn below the top one only removes it; the top turn's request stays under way.
    const bool latest = std::next(it) == m_listeners.end();
    m_listeners.erase(it);
    if (latest) {
        // What this turn asked must not answer the one before it.
        m_session.Cancel();
        m_driver.DropPending();
    }
}

// The moved-from turn is left closed, so its destructor ends nothing.
V1Conversation::Turn::Turn(Turn&& other) noexcept
    : m_conversation(std::exchange(other.m_conversation, nullptr)), m_id(other.m_id)
{}

V1Conversation::Turn& V1Conversation::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        // Ends the turn this one held before taking over the other's.
        End();
        m_conversation = std::exchange(other.m_conversation, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

void V1Conversation::Turn::End()
{
    if (V1Conversation* conversation = std::exchange(m_conversation, nullptr)) {
        conversation->EndTurn(m_id);
    }
}

} // namespace quarnel
