#pragma once

#include "device/MacAddress.h"
#include "discovery/core/Prompter.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

// Milliseconds of a monotonic clock (Clock::MonotonicMilliseconds); only differences count.
using SessionTime = int64_t;

// How long a request waits for its answer, and how often an unanswered one is sent again before
// the exchange ends with no answer. A password change is never sent again, whatever this says:
// the gateway may have taken it with only its answer lost.
struct RetryPolicy
{
    int resends = 0;
    int replyTimeoutMs = 800;
};

// A text for the user: Danish, UTF-8, as the message box shows it.
struct SessionMessage
{
    std::string text;
    std::string caption; // empty: the application title
    PromptIcon icon = PromptIcon::None;

    bool operator==(const SessionMessage&) const = default;
};

enum class SessionEventKind
{
    FieldsLoaded,       // the gateway's values are known; the session holds them
    AccessCodeNeeded,   // the gateway is protected: answer with the access code, or none
    PasswordNeeded,     // v1: the gateway wants its password before the next step
    ConfirmationNeeded, // a yes/no question (the message holds it): answer it
    Notice,             // something to tell the user; the exchange goes on
    KeyRead,            // v1: the gateway's encryption key is known
    Done,               // acknowledged
    Refused,            // the gateway said no, or the password was wrong
    Invalid,            // a value failed its check; nothing was sent
    NoAnswer,           // no answer, also after the resends
    LateAnswer,         // the request reported as NoAnswer was answered after all; the exchange goes on
};

struct SessionEvent
{
    SessionEventKind kind = SessionEventKind::Notice;
    // What to show, in order: the reason of a refusal, every problem of an invalid change.
    std::vector<SessionMessage> messages;
    // The field of the first problem of an invalid change, as the session's own field numbers.
    std::optional<int> field;

    bool operator==(const SessionEvent&) const = default;
};

// True for the kinds that end an exchange step: nothing more comes until the owner asks again.
bool EndsStep(SessionEventKind kind);

// One exchange with one gateway, without I/O: it is fed the frames that gateway sends and the
// time, and hands back the frames to send (all addressed to its MAC) and what happened, as typed
// events. Its owner asks NextDeadline and calls OnTime once it has passed.
//
// Anyone on the network can send frames, so a session acts on at most one answer per request: the
// answer ends the request, and an answer of a kind the request does not call for is dropped.
class ConfigSession
{
public:
    virtual ~ConfigSession();
    ConfigSession(const ConfigSession&) = delete;
    ConfigSession& operator=(const ConfigSession&) = delete;

    const MacAddress& Mac() const { return m_mac; }
    const RetryPolicy& Policy() const { return m_policy; }

    // A frame: the bytes from its magic to the end of the datagram, valid during the call only.
    // Frames from another gateway are dropped.
    void OnFrame(const uint8_t* frame, size_t length, SessionTime now);
    // Call once NextDeadline has passed: an unanswered request is sent again or ends the step.
    void OnTime(SessionTime now);
    // When OnTime is next due; none while no request is outstanding.
    std::optional<SessionTime> NextDeadline() const;
    // True while a request waits for its answer.
    bool AwaitingAnswer() const { return m_outstanding.has_value(); }

    // The frames to send, oldest first; the caller sends them and wipes them (they may hold
    // passwords or keys).
    std::vector<std::vector<uint8_t>> TakeFrames();
    std::vector<SessionEvent> TakeEvents();

protected:
    ConfigSession(const MacAddress& mac, RetryPolicy policy);

    // A frame from this session's gateway: v1 frames from their magic F3 F4, v2 ones from F3 F5.
    virtual void OnGatewayFrame(const uint8_t* frame, size_t length, SessionTime now) = 0;
    // Builds and sends the request of `kind` again (a fresh frame: a secure frame is never
    // replayed). Called by the retry policy.
    virtual void Resend(int kind, SessionTime now) = 0;
    // The request of `kind` stayed unanswered after its resends. The default reports NoAnswer.
    virtual void OnNoAnswer(int kind);

    // Queues `frame` to go out; it becomes the one outstanding request, of `kind` (the session's
    // own numbering), replacing any before it. `resendable` false: never sent again.
    void SendRequest(std::vector<uint8_t> frame, int kind, SessionTime now, bool resendable = true);
    // Queues a frame that expects no answer of its own.
    void SendFrame(std::vector<uint8_t> frame);
    // True once when a request of `kind` is outstanding, which it ends: the caller acts on this answer.
    // Also true, with a LateAnswer event, for the answer to the request that last ended with
    // NoAnswer, as long as no other request has gone out since: a slow gateway still counts.
    bool TakeAnswer(int kind);
    // The kind of the outstanding request, if any.
    std::optional<int> OutstandingKind() const;
    // Forgets the outstanding request without an answer (the user cancelled).
    void DropRequest();
    // How often the outstanding request has been sent again.
    int ResendCount() const;

    void Emit(SessionEvent event);
    void Emit(SessionEventKind kind, std::vector<SessionMessage> messages = {});

private:
    struct Outstanding
    {
        int kind = 0;
        SessionTime deadline = 0;
        int resends = 0;
        bool resendable = true;
    };

    MacAddress m_mac;
    RetryPolicy m_policy;
    std::optional<Outstanding> m_outstanding;
    std::optional<int> m_lapsedKind; // the request that ended with NoAnswer, still answerable
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<SessionEvent> m_events;
};

} // namespace quarnel
