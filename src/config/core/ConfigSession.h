#pragma once

#include "config/core/FieldProblem.h"

#include "device/MacAddress.h"
#include "protocol/FrameCodec.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel {

// Milliseconds of a monotonic clock (Clock::MonotonicMilliseconds); only differences count.
using SessionTime = int64_t;

// How long a request waits for its answer, and how often an unanswered one is sent again before
// the exchange ends with no answer. A password change is never sent again, whatever this says:
// the gateway may have taken it with only its answer lost. It waits as long as a request and all
// its resends would instead, so a gateway slow enough for the resends is not too slow for it.
struct RetryPolicy
{
    int resends = 0;
    int replyTimeoutMs = 800;
};

// Why a session tells the user something. The session says no more: the front ends render each
// reason in their words (SessionTexts).
enum class SessionReason
{
    WrongPassword,        // v1: the gateway refused the password of a log-in
    PasswordProblem,      // v1: a typed password failed its check (problem given)
    ConfirmRemoval,       // v1: removing the password is asked first
    WrongCurrentPassword, // v1: the password change was refused
    PasswordChanged,      // v1
    KeyProblem,           // v1: a typed key failed its check (problem given)
    KeyWrongPassword,     // v1: the key save was refused
    KeyChanged,           // v1
    UnexpectedAnswer,     // v1: an answer no table names (command and status given)
    V1FieldProblem,       // v1: a typed value failed its check (problem given)
    V2FieldProblem,       // v2: as V1FieldProblem
    WrongAccessCode,      // v2
    SaveRefused,          // v2
    KeyResetRefused,      // v2
    PasswordRefused,      // v2
    PasswordUnconfirmed,  // v2: the password change went unanswered
    NoReply,              // v2: a request went unanswered
};

struct SessionNote
{
    SessionNote(SessionReason why, std::optional<FieldProblem> found = std::nullopt,
                uint16_t answerCommand = 0, uint8_t answerStatus = 0)
        : reason(why), problem(found), command(answerCommand), status(answerStatus)
    {}

    SessionReason reason;
    std::optional<FieldProblem> problem; // the *Problem reasons
    uint16_t command = 0; // UnexpectedAnswer
    uint8_t status = 0;   // UnexpectedAnswer

    bool operator==(const SessionNote&) const = default;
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
    // What to tell, in order: the reason of a refusal, every problem of an invalid change.
    std::vector<SessionNote> notes;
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
//
// Answers name no request, so after a resend the gateway's answers to every copy arrive, and only
// the answer to the last copy may count (a v2 gateway draws a new session for each request). The
// session sends no copy after the first answer, counts the answers, and acts on the last one: at
// once when every copy is answered, else at a settle deadline (the last copy's send time, plus the
// round trip the first answer took, plus the reply timeout) by which the answers still missing are
// taken to be lost. Copies of a resent or unanswered request still unanswered when it ends, or when
// another replaces it, are counted into the next one, so their late answers cannot end it either;
// such a request, whose first answer may be an earlier one's, waits for its own at least the last
// round trip seen for certain, else the longest first answer seen, or the whole retry budget when
// no answer came yet. An answer that means the same from every copy (an acknowledgement of data
// that every copy carries alike) ends its request at once, when it cannot be an earlier one's.
class ConfigSession
{
public:
    virtual ~ConfigSession();
    ConfigSession(const ConfigSession&) = delete;
    ConfigSession& operator=(const ConfigSession&) = delete;

    const MacAddress& Mac() const { return m_mac; }
    const RetryPolicy& Policy() const { return m_policy; }

    // A frame: the bytes from its magic to the end of the datagram, valid during the call only.
    // Frames from another gateway, or of the other generation, are dropped.
    void OnFrame(const uint8_t* frame, size_t length, SessionTime now);
    // Call once NextDeadline has passed: an unanswered request is sent again or ends the step.
    void OnTime(SessionTime now);
    // When OnTime is next due; none while no request is outstanding.
    std::optional<SessionTime> NextDeadline() const;
    // True while a request waits for its answer, or holds one until its settle deadline.
    bool AwaitingAnswer() const;

    // The frames to send, oldest first; the caller sends them and wipes them (they may hold
    // passwords or keys).
    std::vector<std::vector<uint8_t>> TakeFrames();
    std::vector<SessionEvent> TakeEvents();

protected:
    ConfigSession(const MacAddress& mac, FrameGeneration generation, RetryPolicy policy);

    // A frame from this session's gateway in its generation, from its magic (F3 F4 or F3 F5).
    // Called again with a held answer once that answer is the one to act on.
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
    // Called for the frame being handled when it is an answer that a request of `kind` takes.
    // True when the caller is to act on it now: the request is outstanding and this is its last
    // answer (see the class comment), which ends it. False when the request is another, or when
    // the frame is held as the latest answer so far: it comes back through OnGatewayFrame at the
    // settle deadline unless a later answer replaces it.
    // Also answers the request that last ended with NoAnswer, by the same count, with a
    // LateAnswer event when acted on, as long as no other request has gone out since.
    // `copies` says when an answer may be acted on before the others have come (the answers still
    // to come then pass on to the next request).
    enum class AnswerCopies
    {
        Distinct, // each copy's answer means something else: only the last copy's counts
        Alike,    // every copy's means the same: the first counts when none can be the request before's
        AlikeUnlikeEarlier, // as Alike, and none of the request before's can be of this type
    };
    bool TakeAnswer(int kind, AnswerCopies copies = AnswerCopies::Distinct);
    // The kind of the outstanding request, if any.
    std::optional<int> OutstandingKind() const;
    // The kind of the request an answer may still be for: the outstanding one, or the one that
    // last ended with NoAnswer.
    std::optional<int> AnswerableKind() const;
    // Forgets the outstanding request without an answer (the user cancelled); its answers, should
    // they still come, do not count for the next one.
    void DropRequest();

    void Emit(SessionEvent event);
    void Emit(SessionEventKind kind, std::vector<SessionNote> notes = {});

private:
    struct Request
    {
        int kind = 0;
        SessionTime deadline = 0;
        SessionTime firstSent = 0;
        SessionTime lastSent = 0;
        int copies = 1;   // sent so far
        int expected = 1; // answers that may come: the copies, and those of the request before
        int inherited = 0; // of those, the request before's
        int answers = 0;  // of a kind this request takes
        bool resendable = true;
        bool lapsed = false; // reported NoAnswer; its answers still count until another request
        bool holding = false; // an answer is held until the settle deadline
    };

    void ForgetHeld();
    // Remembers, with no request outstanding, that `stray` answers may still come.
    void KeepStray(int stray);
    // How many answers of `request`, replaced by another or dropped, the next request counts.
    static int ReplacedStray(const Request& request);
    // How many answers of `request`, ended by an answer, may still come.
    static int StrayAnswers(const Request& request);
    // Acts on the held answer: it goes through OnGatewayFrame once more.
    void ReleaseHeld(SessionTime now);

    MacAddress m_mac;
    FrameGeneration m_generation;
    RetryPolicy m_policy;
    std::optional<Request> m_request;
    std::vector<uint8_t> m_held; // the latest answer of the request, while holding
    // The frame OnGatewayFrame is handling, for TakeAnswer to hold.
    const uint8_t* m_current = nullptr;
    size_t m_currentLength = 0;
    SessionTime m_now = 0;
    // The round trip of the last answer that could only be its request's.
    std::optional<SessionTime> m_knownRoundTrip;
    // The longest time from a request's first copy to its first answer.
    std::optional<SessionTime> m_longestRoundTrip;
    bool m_releasing = false;
    bool m_resending = false;
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<SessionEvent> m_events;
};

} // namespace quarnel
