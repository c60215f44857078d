#include "config/core/ConfigSession.h"

#include "device/ComProtocolVer2.h"
#include "device/V1Messages.h"
#include "protocol/FrameCodec.h"
#include "protocol/SecretWipe.h"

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

ConfigSession::ConfigSession(const MacAddress& mac, RetryPolicy policy) : m_mac(mac), m_policy(policy)
{}

ConfigSession::~ConfigSession()
{
    for (std::vector<uint8_t>& frame : m_frames) {
        SecretWipe(frame.data(), frame.size());
    }
}

void ConfigSession::OnFrame(const uint8_t* frame, size_t length, SessionTime now)
{
    if (SenderOf(frame, length) != m_mac) {
        return;
    }
    OnGatewayFrame(frame, length, now);
}

void ConfigSession::OnTime(SessionTime now)
{
    if (!m_outstanding || now < m_outstanding->deadline) {
        return;
    }
    const Outstanding lapsed = *m_outstanding;
    if (lapsed.resendable && lapsed.resends < m_policy.resends) {
        Resend(lapsed.kind, now);
        // Resend made it outstanding again; it keeps its count.
        if (m_outstanding && m_outstanding->kind == lapsed.kind) {
            m_outstanding->resends = lapsed.resends + 1;
        }
        return;
    }
    m_outstanding.reset();
    m_lapsedKind = lapsed.kind;
    OnNoAnswer(lapsed.kind);
}

std::optional<SessionTime> ConfigSession::NextDeadline() const
{
    if (!m_outstanding) {
        return std::nullopt;
    }
    return m_outstanding->deadline;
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
    m_outstanding = Outstanding{kind, now + m_policy.replyTimeoutMs, 0, resendable};
    m_lapsedKind.reset();
    SendFrame(std::move(frame));
}

void ConfigSession::SendFrame(std::vector<uint8_t> frame)
{
    if (!frame.empty()) {
        m_frames.push_back(std::move(frame));
    }
}

bool ConfigSession::TakeAnswer(int kind)
{
    if (!m_outstanding && m_lapsedKind == kind) {
        m_lapsedKind.reset();
        Emit(SessionEventKind::LateAnswer);
        return true;
    }
    if (!m_outstanding || m_outstanding->kind != kind) {
        return false;
    }
    m_outstanding.reset();
    return true;
}

std::optional<int> ConfigSession::OutstandingKind() const
{
    if (!m_outstanding) {
        return std::nullopt;
    }
    return m_outstanding->kind;
}

void ConfigSession::DropRequest()
{
    m_outstanding.reset();
    m_lapsedKind.reset();
}

int ConfigSession::ResendCount() const
{
    return m_outstanding ? m_outstanding->resends : 0;
}

void ConfigSession::Emit(SessionEvent event)
{
    m_events.push_back(std::move(event));
}

void ConfigSession::Emit(SessionEventKind kind, std::vector<SessionMessage> messages)
{
    Emit(SessionEvent{kind, std::move(messages), std::nullopt});
}

} // namespace quarnel
