#pragma once

#include "config/core/SessionDriver.h"
#include "config/core/V1ConfigSession.h"

#include <functional>
#include <memory>
#include <vector>

namespace quarnel {

class GatewayLink;

// One log-in and change with one v1 gateway: one session and one subscription to its frames, from
// the question whether it wants a password until the last dialog over it closes. Whoever answers
// it (the question, the log-in, the parameter dialog, the password and key dialogs stacked over
// it) takes a turn; the latest turn still open gets the events, one at a time.
class V1Conversation
{
public:
    using EventHandler = SessionDriver::EventHandler;

    // `link` must outlive the conversation, and the conversation every turn taken.
    V1Conversation(GatewayLink& link, const MacAddress& mac, RetryPolicy policy);
    ~V1Conversation();
    V1Conversation(const V1Conversation&) = delete;
    V1Conversation& operator=(const V1Conversation&) = delete;

    // A turn gets the events until it ends (or is destroyed): what it asked and is still
    // unanswered is dropped then, with the events it left, and the turn before gets them again.
    class Turn
    {
    public:
        Turn() = default;
        ~Turn() { End(); }
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        void End();
        bool IsOpen() const { return m_conversation != nullptr; }

    private:
        friend class V1Conversation;
        Turn(V1Conversation* conversation, int id) : m_conversation(conversation), m_id(id) {}

        V1Conversation* m_conversation = nullptr;
        int m_id = 0;
    };
    [[nodiscard]] Turn TakeTurn(EventHandler handler);

    V1ConfigSession& Session() { return m_session; }
    SessionTime Now() const { return m_driver.Now(); }
    // After each call into the session: sends what it queued and hands over its events.
    void Pump() { m_driver.Pump(); }

private:
    struct Listener
    {
        int id;
        EventHandler handler;
    };

    void OnEvent(const SessionEvent& event);
    void EndTurn(int id);

    V1ConfigSession m_session;
    SessionDriver m_driver;
    std::vector<Listener> m_listeners; // the latest turn last
    int m_lastId = 0;
};

} // namespace quarnel
