#include "config/core/ConfigSession.h"

#include "device/ComProtocolVer2.h"
#include "device/V1Messages.h"
#include "protocol/FrameCodec.h"
#include "protocol/SecretWipe.h"

#include <algorithm>
#include <utility>

namespace quarnel {
namespace {

// The sender of a frame, or none when it is no frame of either generation.
std::optional<MacAddress> SenderOf(const uint8_t* frame, size_t length)
{
    switch (FrameGenerationOf(frame, length)) {
    case FrameGeneration::V1:
        return ReadV1Frame(frame, length).mac;
    case FrameGeneration::V2: {
        size_t consumed = 0;
        return ParseV2Header(frame + 2, length - 2, consumed).mac;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

bool EndsStep(SessionEventKind kind)
{
    switch (kind) {
    case SessionEventKind::Done:
    case SessionEventKind::Refused:
    case SessionEventKind::Invalid:
    case SessionEventKind::NoAnswer:
        return true;
    default:
        return false;
    }
}

ConfigSession::ConfigSession(const MacAddress& mac, FrameGeneration generation, RetryPolicy policy)
    : m_mac(mac), m_generation(generation), m_policy(policy)
{}

ConfigSession::~ConfigSession()
{
    ForgetHeld();
    for (std::vector<uint8_t>& frame : m_frames) {
        SecretWipe(frame.data(), frame.size());
    }
}

void ConfigSession::OnFrame(const uint8_t* frame, size_t length, SessionTime now)
{
    // Each generation reads its sender from another place: a frame of the other one may seem to
    // come from this gateway.
    if (FrameGenerationOf(frame, length) != m_generation || SenderOf(frame, length) != m_mac) {
        return;
    }
    m_current = frame;
    m_currentLength = length;
    m_now = now;
    OnGatewayFrame(frame, length, now);
    m_current = nullptr;
    m_currentLength = 0;
}

void ConfigSession::OnTime(SessionTime now)
{
    if (!AwaitingAnswer() || now < m_request->deadline) {
        return;
    }
    if (m_request->holding) {
        ReleaseHeld(now);
        return;
    }
    const Request lapsed = *m_request;
    if (lapsed.resendable && lapsed.copies <= m_policy.resends) {
        m_resending = true;
        Resend(lapsed.kind, now);
        m_resending = false;
        return;
    }
    m_request->lapsed = true;
    OnNoAnswer(lapsed.kind);
}

bool ConfigSession::AwaitingAnswer() const
{
    return m_request && (!m_request->lapsed || m_request->holding);
}

std::optional<SessionTime> ConfigSession::NextDeadline() const
{
    if (!AwaitingAnswer()) {
        return std::nullopt;
    }
    return m_request->deadline;
}

std::vector<std::vector<uint8_t>> ConfigSession::TakeFrames()
{
    return std::exchange(m_frames, {});
}

std::vector<SessionEvent> ConfigSession::TakeEvents()
{
    return std::exchange(m_events, {});
}

void ConfigSession::OnNoAnswer(int /*kind*/)
{
    Emit(SessionEventKind::NoAnswer);
}

void ConfigSession::SendRequest(std::vector<uint8_t> frame, int kind, SessionTime now, bool resendable)
{
    if (m_resending && m_request && m_request->kind == kind) {
        ++m_request->copies;
        ++m_request->expected;
        m_request->lastSent = now;
        m_request->deadline = now + m_policy.replyTimeoutMs;
    } else {
        const int stray = m_request ? ReplacedStray(*m_request) : 0;
        ForgetHeld();
        // What is never sent again waits as long as a request and its resends would.
        const int wait = m_policy.replyTimeoutMs * (resendable ? 1 : 1 + std::max(0, m_policy.resends));
        m_request = Request{kind, now + wait, now, now, 1, 1 + stray, stray, 0, resendable};
    }
    SendFrame(std::move(frame));
}

void ConfigSession::SendFrame(std::vector<uint8_t> frame)
{
    if (!frame.empty()) {
        m_frames.push_back(std::move(frame));
    }
}

bool ConfigSession::TakeAnswer(int kind, AnswerCopies copies)
{
    if (!m_request || m_request->kind != kind) {
        return false;
    }
    Request& request = *m_request;
    if (!m_releasing) {
        ++request.answers;
        if (request.answers == 1 && request.copies == 1 && request.inherited == 0 && !request.lapsed) {
            // One copy out and no earlier answer to come: this round trip is the gateway's.
            m_knownRoundTrip = m_now - request.firstSent;
        }
        // Of the requests before this one: this one's first answer may be theirs.
        const std::optional<SessionTime> longestBefore = m_longestRoundTrip;
        if (request.answers == 1) {
            m_longestRoundTrip = std::max(m_longestRoundTrip.value_or(0), m_now - request.firstSent);
        }
        const bool actNow = copies == AnswerCopies::AlikeUnlikeEarlier ||
                            (copies == AnswerCopies::Alike && request.inherited == 0);
        if (request.answers < request.expected && !actNow) {
            // An earlier copy's answer, or the last one's with an earlier copy's lost: no copy
            // goes out any more, and the latest answer waits for those still to come.
            if (!request.holding) {
                SessionTime roundTrip = m_now - request.firstSent;
                if (request.inherited > 0) {
                    // The first answer may be the request before's: it tells nothing of this
                    // one's round trip. The last one seen for certain tells; else the longest
                    // any first answer took, from its request's first copy, which no answer of
                    // that gateway has yet exceeded; else the retry budget, below which a
                    // gateway answers.
                    const SessionTime budget =
                        static_cast<SessionTime>(m_policy.replyTimeoutMs) * (1 + std::max(0, m_policy.resends));
                    roundTrip =
                        std::max(roundTrip, m_knownRoundTrip.value_or(longestBefore.value_or(budget)));
                }
                request.deadline = request.lastSent + roundTrip + m_policy.replyTimeoutMs;
            }
            ForgetHeld();
            if (m_current != nullptr) {
                m_held.assign(m_current, m_current + m_currentLength);
            }
            request.holding = true;
            return false;
        }
    }
    const bool late = request.lapsed;
    // Answers still missing now may come later still: the next request counts them.
    const int stray = StrayAnswers(request);
    ForgetHeld();
    m_request.reset();
    KeepStray(stray);
    if (late) {
        Emit(SessionEventKind::LateAnswer);
    }
    return true;
}

int ConfigSession::ReplacedStray(const Request& request)
{
    // The answers of a request sent again, or reported unanswered, are known to come late and
    // cannot be told from the next one's. One sent once and replaced within its reply time is
    // taken to have been answered, or to be answered in time for the next request to tell.
    if (request.copies > 1 || request.lapsed) {
        return std::max(0, request.expected - request.answers);
    }
    return std::max(0, request.inherited - request.answers);
}

int ConfigSession::StrayAnswers(const Request& request)
{
    // A request that waited answers out for the one before it does not pass them on when it
    // ends: one lost datagram must not slow every request after it.
    if (request.inherited > 0) {
        return 0;
    }
    return std::max(0, request.expected - request.answers);
}

void ConfigSession::ReleaseHeld(SessionTime now)
{
    std::vector<uint8_t> held = std::exchange(m_held, {});
    m_releasing = true;
    m_current = held.data();
    m_currentLength = held.size();
    m_now = now;
    OnGatewayFrame(held.data(), held.size(), now);
    m_current = nullptr;
    m_currentLength = 0;
    m_releasing = false;
    SecretWipe(held.data(), held.size());
    if (m_request && m_request->holding) {
        // Not taken after all: the request ends as if unanswered.
        m_request->holding = false;
        m_request->lapsed = true;
    }
}

void ConfigSession::ForgetHeld()
{
    SecretWipe(m_held.data(), m_held.size());
    m_held.clear();
    if (m_request) {
        m_request->holding = false;
    }
}

std::optional<int> ConfigSession::OutstandingKind() const
{
    if (!AwaitingAnswer()) {
        return std::nullopt;
    }
    return m_request->kind;
}

std::optional<int> ConfigSession::AnswerableKind() const
{
    if (!m_request || m_request->kind < 0) {
        return std::nullopt;
    }
    return m_request->kind;
}

void ConfigSession::DropRequest()
{
    ForgetHeld();
    const int stray = m_request ? ReplacedStray(*m_request) : 0;
    m_request.reset();
    KeepStray(stray);
}

void ConfigSession::KeepStray(int stray)
{
    if (stray > 0) {
        m_request = Request{};
        m_request->kind = -1;
        m_request->lapsed = true;
        m_request->expected = stray;
    }
}

void ConfigSession::Emit(SessionEvent event)
{
    m_events.push_back(std::move(event));
}

void ConfigSession::Emit(SessionEventKind kind, std::vector<SessionNote> notes)
{
    Emit(SessionEvent{kind, std::move(notes), std::nullopt});
}

} // namespace quarnel
