/*
 * Runs the v2 exchange as steps over ConfigSession's request tracking: each of open, save and
 * password change first sends a session request, and the kind recorded with it picks, on the
 * reply, the secure frame that follows. Incoming frames are split after a two-byte magic into
 * header and payload, then routed to the session reply, ACK and NAK handlers, each of which claims
 * the answer through TakeAnswer by request kind. The known password hash, the session key and the
 * pending password are wiped when no longer needed and on destruction.
 */
#include "config/core/V2ConfigSession.h"

#include "device/GatewayRecordV2.h"
#include "protocol/PasswordHash.h"
#include "protocol/SecretWipe.h"
#include "texts/ParamsVer2Texts.h"

#include <algorithm>

namespace quarnel {
namespace {

// Bytes before the v2 header in each gateway frame; a frame shorter than these plus a header is
// ignored.
constexpr size_t kMagicLength = 2;

} // namespace

ParamsVer2Fields GatewayFields(const GatewayRecordV2& record)
{
    ParamsVer2Fields fields;
    fields.description = record.m_description;
    fields.hostname = record.m_hostname;
    fields.domain = record.m_domain;
    fields.regAddress = record.GetRegAddressText();
    fields.port = std::to_string(record.m_port);
    fields.ip = record.GetStaticIpText();
    fields.netmask = record.GetStaticNetmaskText();
    fields.gateway = record.GetStaticGatewayText();
    fields.dns1 = record.GetDns1Text();
    fields.dns2 = record.GetDns2Text();
    // Mode 0 stands for DHCP or automatic DNS and 1 for the fixed values; CheckV2Save reads the
    // modes the same way.
    fields.addressMode = record.UsesDhcp() ? 0 : 1;
    fields.dnsMode = record.UsesAutoDns() ? 0 : 1;
    return fields;
}

V2ConfigSession::V2ConfigSession(const GatewayRecordV2& record, FrameContext& frames, RetryPolicy policy)
    : ConfigSession(record.m_mac, FrameGeneration::V2, policy), m_record(record), m_frames(frames)
{}

V2ConfigSession::~V2ConfigSession()
{
    SecretWipe(m_knownHash.data(), m_knownHash.size());
    SecretWipe(m_session.sessionKey.data(), m_session.sessionKey.size());
    ForgetPendingPassword();
}

void V2ConfigSession::Open(SessionTime now)
{
    SendRequest(BuildV2SessionRequest(Mac()), OpenSession, now);
}

void V2ConfigSession::AnswerAccessCode(std::optional<std::string> code)
{
    // A code that arrives when none is asked for (after Cancel, or after a match) is still wiped
    // and otherwise ignored.
    if (!m_awaitingCode) {
        if (code) {
            SecretWipe(*code);
        }
        return;
    }
    if (!code) {
        m_awaitingCode = false;
        Emit(SessionEventKind::Refused);
        return;
    }
    // The typed code's hash replaces the known one, so a correct code also keys the secure frames
    // of later steps.
    PasswordHash(*code, m_knownHash.data());
    SecretWipe(*code);
    // A wrong code leaves the session waiting: the user is told and asked again, with no frame
    // sent.
    if (!AccessCodeMatches()) {
        Emit(SessionEventKind::Notice, {{SessionReason::WrongAccessCode}});
        Emit(SessionEventKind::AccessCodeNeeded);
        return;
    }
    m_awaitingCode = false;
    m_loaded = true;
    Emit(SessionEventKind::FieldsLoaded);
}

ParamsVer2Fields V2ConfigSession::Fields() const
{
    return GatewayFields(m_record);
}

bool V2ConfigSession::Save(const ParamsVer2Fields& fields, SessionTime now)
{
    V2SaveCheck check = CheckV2Save(fields);
    if (!check.parameters) {
        SessionEvent invalid{SessionEventKind::Invalid, {}, std::nullopt};
        // Each failed check becomes one note on a single Invalid event, in the order CheckV2Save
        // returned them.
        for (const FieldProblem& problem : check.problems) {
            invalid.notes.push_back({SessionReason::V2FieldProblem, problem});
        }
        Emit(std::move(invalid));
        return false;
    }
    Save(*check.parameters, now);
    return true;
}

void V2ConfigSession::Save(const V2Parameters& parameters, SessionTime now)
{
    // A save abandons a password change still under way.
    ForgetPendingPassword();
    // The parameters are kept until the save session's reply arrives; SendParameters reads them
    // again on every resend.
    m_parameters = parameters;
    SendRequest(BuildV2SessionRequest(Mac()), SaveSession, now);
}

void V2ConfigSession::ChangePassword(std::string newPassword, SessionTime now)
{
    ForgetPendingPassword();
    // The password still pending from an earlier change is wiped before the new one replaces it.
    m_pendingPassword = std::move(newPassword);
    SendRequest(BuildV2SessionRequest(Mac()), PasswordSession, now);
}

void V2ConfigSession::Cancel()
{
    DropRequest();
    // With the flag cleared, a late AnswerAccessCode only wipes its code.
    m_awaitingCode = false;
    ForgetPendingPassword();
}

void V2ConfigSession::OnGatewayFrame(const uint8_t* frame, size_t length, SessionTime now)
{
    if (length < kMagicLength + V2_HEADER_LENGTH) {
        return;
    }
    size_t consumed = 0;
    const V2Header header = ParseV2Header(frame + kMagicLength, length - kMagicLength, consumed);
    // The payload is what the header declares, as far as it arrived.
    const uint8_t* payload = frame + kMagicLength + V2_HEADER_LENGTH;
    // The payload length is clipped to what arrived: a header declaring 40 bytes with only 30
    // after it gives 30.
    const size_t payloadLength =
        std::min<size_t>(header.payloadLength, length - kMagicLength - V2_HEADER_LENGTH);
    switch (header.command) {
    case V2_SESSION_REPLY: {
        // A cut reply carries no usable key or session value: it is dropped like a foreign frame.
        V2SessionReply reply;
        if (ParseV2SessionReply(payload, payloadLength, reply)) {
            OnSessionReply(reply, now);
        }
        // The reply's key copy is wiped whether or not it parsed; m_session keeps its own copy
        // when it was taken.
        SecretWipe(reply.sessionKey.data(), reply.sessionKey.size());
        break;
    }
    case V2_ACK:
        OnAck(now);
        break;
    case V2_NAK:
        OnNak();
        break;
    default:
        break;
    }
}

void V2ConfigSession::OnSessionReply(const V2SessionReply& reply, SessionTime now)
{
    // Tries to claim the reply for one request kind and, on success, stores the reply as the
    // session for the next frames.
    const auto take = [&](Request kind) {
        // The opening's reply only tells whether the gateway has a password, alike in every
        // copy; its session keys nothing, since each later step draws its own.
        if (!TakeAnswer(kind, kind == OpenSession ? AnswerCopies::Alike : AnswerCopies::Distinct)) {
            return false;
        }
        m_session = reply;
        return true;
    };
    // The kinds are tried in this order and the first one that claims the reply decides the next
    // step.
    if (take(OpenSession)) {
        Opened();
    } else if (take(SaveSession)) {
        SendParameters(now);
    } else if (take(PasswordSession)) {
        SendKeyReset(now);
    }
}

void V2ConfigSession::OnAck(SessionTime now)
{
    // Every copy of a parameter set carries the same parameters under the same session, so any
    // copy's acknowledgement says the gateway holds them; the session request before it is never
    // acknowledged, so none of its late answers reads as one.
    if (TakeAnswer(SetParameters, AnswerCopies::AlikeUnlikeEarlier)) {
        Emit(SessionEventKind::Done);
    } else if (TakeAnswer(SetKeys)) {
        // The keys are cleared, so the password frame comes next in the change.
        SendPassword(now);
    } else if (TakeAnswer(SetPassword)) {
        // From now on the new password keys the frames (the session key when it is empty).
        PasswordHash(m_pendingPassword, m_knownHash.data());
        ForgetPendingPassword();
        Emit(SessionEventKind::Done);
    }
}

void V2ConfigSession::OnNak()
{
    // A NAK to either step of a save refuses the save; the short-circuit means only one request is
    // claimed.
    if (TakeAnswer(SaveSession) || TakeAnswer(SetParameters)) {
        Refuse(SessionReason::SaveRefused);
    } else if (TakeAnswer(PasswordSession) || TakeAnswer(SetKeys)) {
        ForgetPendingPassword();
        Refuse(SessionReason::KeyResetRefused);
    } else if (TakeAnswer(SetPassword)) {
        ForgetPendingPassword();
        Refuse(SessionReason::PasswordRefused);
    }
}

void V2ConfigSession::Opened()
{
    // A gateway without a password, or one whose check matches the hash already known, loads at
    // once without asking.
    if (m_session.HasPassword() && !AccessCodeMatches()) {
        m_awaitingCode = true;
        Emit(SessionEventKind::AccessCodeNeeded);
        return;
    }
    m_loaded = true;
    Emit(SessionEventKind::FieldsLoaded);
}

bool V2ConfigSession::AccessCodeMatches() const
{
    // Compares the reply's password check with the known hash starting at
    // PASSWORD_HASH_CHECK_OFFSET, over the length of passwordCheck.
    return std::equal(m_session.passwordCheck.begin(), m_session.passwordCheck.end(),
                      m_knownHash.begin() + PASSWORD_HASH_CHECK_OFFSET);
}

void V2ConfigSession::Resend(int kind, SessionTime now)
{
    // Session requests go out again under the same kind; parameter and key frames are rebuilt from
    // the stored parameters and the current session.
    switch (kind) {
    case OpenSession:
    case SaveSession:
    case PasswordSession:
        SendRequest(BuildV2SessionRequest(Mac()), kind, now);
        break;
    case SetParameters:
        SendParameters(now);
        break;
    case SetKeys:
        SendKeyReset(now);
        break;
    default:
        break; // the password frame is never sent again
    }
}

void V2ConfigSession::OnNoAnswer(int kind)
{
    SessionEvent event{SessionEventKind::NoAnswer, {}, std::nullopt};
    // A password change that got no answer gets an extra note ahead of NoReply, since the gateway
    // may hold the new password already.
    if (kind == SetPassword) {
        event.notes.push_back({SessionReason::PasswordUnconfirmed});
    }
    event.notes.push_back({SessionReason::NoReply});
    Emit(std::move(event));
}

void V2ConfigSession::SendParameters(SessionTime now)
{
    // Without stored parameters nothing is sent.
    if (!m_parameters) {
        return;
    }
    // A copy of the session's record with the parameters laid over it, so the stored record stays
    // as listed.
    const GatewayRecordV2 sent = WithParameters(m_record, *m_parameters);
    V2KeyChoice key = ChooseV2Key(m_knownHash, m_session);
    SendRequest(BuildV2ParameterSet(m_frames, sent, key.key.data(), key.slot, m_session.sessionValue),
                SetParameters, now);
    SecretWipe(key.key.data(), key.key.size());
}

void V2ConfigSession::SendKeyReset(SessionTime now)
{
    const std::array<uint8_t, V2_KEY_SET_LENGTH> noKeys{};
    // Sent as a secure frame like the password; its ACK is claimed as SetKeys and leads to
    // SendPassword.
    SendRequest(SecureFrame(V2_SET_KEYS, noKeys.data(), noKeys.size()), SetKeys, now);
}

void V2ConfigSession::SendPassword(SessionTime now)
{
    // Still keyed with the old password: the gateway knows no other yet.
    std::array<uint8_t, PASSWORD_HASH_SIZE> newHash{};
    PasswordHash(m_pendingPassword, newHash.data());
    // Resend has no case for SetPassword, so an unanswered password frame ends in NoAnswer with
    // the PasswordUnconfirmed note.
    SendRequest(SecureFrame(V2_SET_PASSWORD, newHash.data(), newHash.size()), SetPassword, now, false);
    SecretWipe(newHash.data(), newHash.size());
}

std::vector<uint8_t> V2ConfigSession::SecureFrame(uint16_t command, const uint8_t* data, size_t length)
{
    // The key and slot come from the known hash and the current session, so frames built after a
    // password change use the new hash.
    V2KeyChoice key = ChooseV2Key(m_knownHash, m_session);
    std::vector<uint8_t> frame = BuildV2Secure(m_frames, command, &key.slot, 1, data, length, key.slot,
                                               &Mac(), key.key.data(), m_session.sessionValue);
    SecretWipe(key.key.data(), key.key.size());
    return frame;
}

void V2ConfigSession::Refuse(SessionReason reason)
{
    Emit(SessionEventKind::Refused, {{reason}});
}

void V2ConfigSession::ForgetPendingPassword()
{
    // The bytes are overwritten before the size drops, so the old password does not stay behind in
    // the buffer.
    SecretWipe(m_pendingPassword);
    m_pendingPassword.clear();
}

} // namespace quarnel
