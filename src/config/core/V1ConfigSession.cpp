/*
 * Implements the v1 request and answer logic for one gateway, without I/O. Each operation checks
 * its input and builds a payload. SendV1Request frames the payload, keeps the frame in m_lastFrame
 * for Resend, and hands it to the ConfigSession base. OnGatewayFrame asks the base which request
 * kind may still be answered and applies that kind's table; results leave as SessionEvents through
 * Emit. Secrets live in m_loginPassword, m_acceptedPassword, m_key and m_pendingChange, and each
 * is wiped when it is replaced, taken or the session ends. A password removal waits in
 * m_pendingChange until Confirm.
 */
#include "config/core/V1ConfigSession.h"

#include "config/core/FieldRules.h"
#include "config/core/V1Secrets.h"
#include "device/Ipv4Address.h"
#include "device/V1Messages.h"
#include "protocol/SecretWipe.h"


namespace quarnel {
namespace {

// An absent text needs no wiping.
void Wipe(std::optional<std::string>& text)
{
    if (text) {
        SecretWipe(*text);
    }
}

} // namespace

V1ConfigSession::V1ConfigSession(const MacAddress& mac, RetryPolicy policy)
    : ConfigSession(mac, FrameGeneration::V1, policy)
{}

V1ConfigSession::~V1ConfigSession()
{
    // The last frame may hold a password or a key, so it is wiped along with the other secrets.
    SecretWipe(m_lastFrame.data(), m_lastFrame.size());
    SecretWipe(m_loginPassword);
    SecretWipe(m_acceptedPassword);
    SecretWipe(m_key);
    ForgetPendingChange();
}

// --- Requests

void V1ConfigSession::QueryLogin(SessionTime now)
{
    std::vector<uint8_t> payload = BuildV1PasswordQuery();
    SendV1Request(V1_PASSWORD, payload, LoginQueryRequest, now);
}

void V1ConfigSession::LogIn(const std::optional<std::string>& password, SessionTime now)
{
    // IsUsablePassword has already emitted Invalid, so returning is enough.
    if (!IsUsablePassword(password)) {
        return;
    }
    SecretWipe(m_loginPassword);
    // Kept so that an accepted log-in can hand this password over through TakeAcceptedPassword.
    m_loginPassword = *password;
    std::vector<uint8_t> payload = BuildV1PasswordLogin(m_loginPassword);
    SendV1Request(V1_PASSWORD, payload, LogInRequest, now);
}

void V1ConfigSession::SetParameters(const V1ParameterFields& fields, SessionTime now)
{
    // Nothing is cut or converted on its way out: every field that cannot be sent as typed is
    // named, and nothing is sent.
    const std::vector<FieldProblem> problems = V1ParameterProblems(fields);
    if (!problems.empty()) {
        // The event's field is the first problem's form field; every problem is listed in the
        // notes.
        SessionEvent invalid{
            SessionEventKind::Invalid, {}, static_cast<int>(V1FormField(problems.front().field))};
        for (const FieldProblem& problem : problems) {
            invalid.notes.push_back({SessionReason::V1FieldProblem, problem});
        }
        Emit(std::move(invalid));
        return;
    }
    // The dereferences rely on an empty problem list, which means every address and the port
    // parse.
    std::vector<uint8_t> payload = BuildV1SetParameters(
        fields.description, *ParseIpv4Address(fields.ip), *ParseIpv4Address(fields.netmask),
        *ParseIpv4Address(fields.gateway), *ParsePort(fields.port, V1_PORT_MIN));
    SendV1Request(V1_SET_PARAMETERS, payload, ParametersRequest, now);
}

void V1ConfigSession::ChangePassword(PasswordDlgForm::Passwords typed, SessionTime now)
{
    // Only one removal can wait at a time; a new attempt drops an older one.
    ForgetPendingChange();
    // The current password is taken as typed.
    NewPasswordCheck next =
        CheckNewPassword(std::move(typed.next), std::move(typed.confirmation), GatewayKind::V1);
    if (next.problem) {
        // Only a mismatch between the new password and its confirmation points at
        // NEW_PASSWORDS_FIELD. Other problems carry no field.
        const bool differ = next.problem->code == ProblemCode::Differ;
        EmitInvalid(SessionReason::PasswordProblem, *next.problem,
                    differ ? std::optional<int>(NEW_PASSWORDS_FIELD) : std::nullopt);
    } else if (IsUsablePassword(typed.current)) {
        // Asks only when an existing password would become empty. Current "abc" with an empty new
        // password waits for Confirm. An empty current password with an empty new one is sent
        // directly.
        if (next.password.empty() && !typed.current->empty()) {
            // Enter must never remove a password: the owner asks, with No as the default.
            m_pendingChange.emplace(std::move(*typed.current), std::string());
            Emit(SessionEventKind::ConfirmationNeeded, {{SessionReason::ConfirmRemoval}});
        } else {
            SendPasswordChange(*typed.current, next.password, now);
        }
    }
    // Runs on every path. The pending pair holds the only surviving copy.
    Wipe(typed.current);
    SecretWipe(next.password);
}

void V1ConfigSession::Confirm(bool yes, SessionTime now)
{
    // A Confirm with nothing pending, or with false, sends nothing; either way the pending pair is
    // wiped.
    if (m_pendingChange && yes) {
        SendPasswordChange(m_pendingChange->first, m_pendingChange->second, now);
    }
    ForgetPendingChange();
}

void V1ConfigSession::FetchKey(const std::string& password, SessionTime now)
{
    std::vector<uint8_t> payload = BuildV1KeyFetch(password);
    SendV1Request(V1_KEY, payload, KeyFetchRequest, now);
}

void V1ConfigSession::SaveKey(const std::string& password, const std::optional<std::string>& key,
                              SessionTime now)
{
    // The key is checked against V1_KEY_LENGTH. On a problem, Invalid is emitted and nothing is
    // sent.
    if (const std::optional<FieldProblem> problem =
            SecretProblem(key, InputField::Key, GatewayKind::V1, V1_KEY_LENGTH)) {
        EmitInvalid(SessionReason::KeyProblem, *problem);
        return;
    }
    // The password's trailing white space is dropped, and the trimmed copy is wiped once the
    // payload is built.
    std::string trimmed = TrimTrailingSpace(password);
    std::vector<uint8_t> payload = BuildV1KeySet(trimmed, *key);
    SecretWipe(trimmed);
    SendV1Request(V1_KEY, payload, KeySaveRequest, now);
}

void V1ConfigSession::Cancel()
{
    // The accepted password and the key are kept for their Take calls.
    DropRequest();
    ForgetPendingChange();
    SecretWipe(m_loginPassword);
}

std::string V1ConfigSession::TakeAcceptedPassword()
{
    // exchange leaves the member empty, so a second call returns an empty string.
    return std::exchange(m_acceptedPassword, {});
}

std::string V1ConfigSession::TakeKey()
{
    return std::exchange(m_key, {});
}

void V1ConfigSession::SendV1Request(uint16_t command, std::vector<uint8_t>& payload, Request kind,
                                    SessionTime now, bool resendable)
{
    // The old frame is wiped before it is replaced, and the payload is wiped after framing, so
    // only m_lastFrame holds the bytes.
    SecretWipe(m_lastFrame.data(), m_lastFrame.size());
    m_lastFrame = BuildV1Frame(command, Mac(), payload);
    SecretWipe(payload.data(), payload.size());
    SendRequest(m_lastFrame, kind, now, resendable);
}

void V1ConfigSession::SendPasswordChange(const std::string& current, const std::string& next, SessionTime now)
{
    std::vector<uint8_t> payload = BuildV1PasswordChange(current, next);
    // The gateway may have taken a change whose answer was lost: sent again, the old password
    // would no longer match.
    SendV1Request(V1_PASSWORD, payload, PasswordChangeRequest, now, false);
}

void V1ConfigSession::Resend(int kind, SessionTime now)
{
    SendRequest(m_lastFrame, kind, now);
}

// --- Answers

void V1ConfigSession::OnGatewayFrame(const uint8_t* frame, size_t length, SessionTime /*now*/)
{
    const V1FrameView view = ReadV1Frame(frame, length);
    // Also the request that ended with NoAnswer: a slow gateway's answer still counts.
    const std::optional<int> kind = AnswerableKind();
    if (!kind) {
        return;
    }
    // A frame outside the kind's table is ignored and leaves the request waiting. TakeAnswer is
    // called only after the frame matches.
    switch (*kind) {
    case LoginQueryRequest:
        if (view.command == V1_ANSWER) {
            OnLoginQueryAnswer(view.letter);
        }
        break;
    case LogInRequest:
        OnLogInAnswer(view.command, view.letter);
        break;
    case ParametersRequest:
        // The gateway answers a saved change with its new status.
        if (view.command == V1_STATUS_REPLY && TakeAnswer(ParametersRequest)) {
            Emit(SessionEventKind::Done);
        } else if (view.command == V1_ANSWER && TakeAnswer(ParametersRequest)) {
            // 'K': the log-in has lapsed; the owner logs in and saves again.
            Emit(view.letter == V1_ANSWER_PROTECTED ? SessionEventKind::PasswordNeeded
                                                    : SessionEventKind::Refused);
        }
        break;
    case PasswordChangeRequest:
        if (view.command != V1_ANSWER) {
            break;
        }
        if (view.letter == V1_ANSWER_WRONG_PASSWORD && TakeAnswer(PasswordChangeRequest)) {
            Emit(SessionEventKind::Refused, {{SessionReason::WrongCurrentPassword}});
        } else if (view.letter == V1_ANSWER_ACCEPTED && TakeAnswer(PasswordChangeRequest)) {
            Emit(SessionEventKind::Done, {{SessionReason::PasswordChanged}});
        }
        break;
    case KeyFetchRequest:
        // Both key requests go out as V1_KEY, so only the kind of answer tells them apart.
        if (view.command == V1_KEY_REPLY && TakeAnswer(KeyFetchRequest)) {
            // A key reply that carries no decodable key still ends the request, reported as a
            // Notice with its command and letter.
            if (std::optional<std::string> key = DecodeV1KeyReply(frame, length)) {
                SecretWipe(m_key);
                m_key = std::move(*key);
                Emit(SessionEventKind::KeyRead);
            } else {
                Emit(SessionEventKind::Notice, {{SessionReason::UnexpectedAnswer, {}, V1_KEY_REPLY, view.letter}});
            }
        }
        break;
    case KeySaveRequest:
        if (view.command == V1_ANSWER && TakeAnswer(KeySaveRequest)) {
            OnKeySaveAnswer(view.letter);
        }
        break;
    default:
        break;
    }
}

void V1ConfigSession::OnLoginQueryAnswer(uint8_t letter)
{
    // Unknown letters are ignored and the query keeps waiting.
    const bool known = letter == V1_ANSWER_PROTECTED || letter == V1_ANSWER_ACCEPTED ||
                       letter == V1_ANSWER_WRONG_PASSWORD;
    if (!known || !TakeAnswer(LoginQueryRequest)) {
        return;
    }
    switch (letter) {
    case V1_ANSWER_PROTECTED:
        Emit(SessionEventKind::PasswordNeeded);
        break;
    case V1_ANSWER_ACCEPTED:
        Emit(SessionEventKind::Done);
        break;
    case V1_ANSWER_WRONG_PASSWORD:
        Emit(SessionEventKind::Refused, {{SessionReason::WrongPassword}});
        break;
    default:
        break;
    }
}

void V1ConfigSession::OnLogInAnswer(uint16_t command, uint8_t letter)
{
    const bool accepted = command == V1_ACCEPTED || (command == V1_ANSWER && letter == V1_ANSWER_ACCEPTED);
    if (accepted && TakeAnswer(LogInRequest)) {
        SecretWipe(m_acceptedPassword);
        // The log-in password becomes the accepted one, and m_loginPassword is left empty.
        m_acceptedPassword = std::exchange(m_loginPassword, {});
        Emit(SessionEventKind::Done);
    } else if (command == V1_ANSWER && letter == V1_ANSWER_WRONG_PASSWORD && TakeAnswer(LogInRequest)) {
        SecretWipe(m_loginPassword);
        Emit(SessionEventKind::Refused, {{SessionReason::WrongPassword}});
    }
}

void V1ConfigSession::OnKeySaveAnswer(uint8_t letter)
{
    // Unlike the log-in tables, any other letter ends the key save as Refused, reporting the
    // letter.
    switch (letter) {
    case V1_ANSWER_WRONG_PASSWORD:
        Emit(SessionEventKind::Refused, {{SessionReason::KeyWrongPassword}});
        break;
    case V1_ANSWER_ACCEPTED:
        Emit(SessionEventKind::Done, {{SessionReason::KeyChanged}});
        break;
    default:
        Emit(SessionEventKind::Refused, {{SessionReason::UnexpectedAnswer, {}, V1_ANSWER, letter}});
        break;
    }
}

// --- Checks

void V1ConfigSession::EmitInvalid(SessionReason reason, const FieldProblem& problem, std::optional<int> field)
{
    Emit(SessionEvent{SessionEventKind::Invalid, {{reason, problem}}, field});
}

bool V1ConfigSession::IsUsablePassword(const std::optional<std::string>& password)
{
    const std::optional<FieldProblem> problem =
        SecretProblem(password, InputField::Password, GatewayKind::V1, V1_PASSWORD_MAX);
    if (problem) {
        EmitInvalid(SessionReason::PasswordProblem, *problem);
    }
    return !problem;
}

void V1ConfigSession::ForgetPendingChange()
{
    // Both strings are wiped before the pair is released.
    if (m_pendingChange) {
        SecretWipe(m_pendingChange->first);
        SecretWipe(m_pendingChange->second);
        m_pendingChange.reset();
    }
}

} // namespace quarnel
