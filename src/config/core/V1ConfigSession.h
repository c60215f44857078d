#pragma once

#include "config/core/ConfigSession.h"
#include "config/core/V1DialogForms.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

// The v1 exchanges with one gateway, without I/O: the log-in query, the log-in, the parameter
// set, the password change and the encryption key's read and save. Each dialog (or command-line
// step) holds its own session and calls the operation it needs; the answer tables are here.
//
// Passwords and keys are Windows-1252 bytes; none stands for a typed text with a character that
// has no such form. Every copy of a secret the session holds is wiped when it is done with it.
class V1ConfigSession final : public ConfigSession
{
public:
    // The kinds of request; each acts only on the answers its table names.
    enum Request : int
    {
        LoginQueryRequest,
        LogInRequest,
        ParametersRequest,
        PasswordChangeRequest,
        KeyFetchRequest,
        KeySaveRequest,
    };

    // SessionEvent::field of an invalid step: a ChangeQNParamsForm::Field for the parameters, or
    // this for a new password and its confirmation that differ.
    static constexpr int NEW_PASSWORDS_FIELD = 100;

    V1ConfigSession(const MacAddress& mac, RetryPolicy policy);
    ~V1ConfigSession() override;

    // Does the gateway want a password? 'K': PasswordNeeded; 'G': Done; 'A': Refused.
    void QueryLogin(SessionTime now);
    // Logs in: Done on V1_ACCEPTED or 'G' (TakeAcceptedPassword then gives the password); Refused
    // on 'A'. Invalid, nothing sent, for a password that cannot be sent as typed.
    void LogIn(const std::optional<std::string>& password, SessionTime now);
    // Sends the parameter dialog's fields after checking them (Invalid lists every problem).
    // Done on the gateway's status reply; PasswordNeeded on 'K'; any other letter ends it Refused.
    void SetParameters(const V1ParameterFields& fields, SessionTime now);
    // Changes the password after checking the typed ones (trailing white space does not count in
    // the new one). Removing a password asks first: ConfirmationNeeded, answered by Confirm.
    // Done ('G') or Refused ('A'), each with its message. Never sent again.
    void ChangePassword(PasswordDlgForm::Passwords typed, SessionTime now);
    // The answer to ConfirmationNeeded; false drops the change.
    void Confirm(bool yes, SessionTime now);
    // Reads the gateway's key with the password of the log-in: KeyRead (TakeKey gives it), or a
    // Notice on a key reply that carries none.
    void FetchKey(const std::string& password, SessionTime now);
    // Saves `key` (at most 16 characters; none: unstorable): Done or Refused, each with its
    // message. A key read still outstanding is superseded.
    void SaveKey(const std::string& password, const std::optional<std::string>& key, SessionTime now);

    // Stops waiting for the outstanding request (whoever asked it has gone): its answers, should
    // they still come, count for nothing; a removal waiting for its confirmation is dropped.
    void Cancel();

    // The password of the log-in the gateway accepted, once; empty before that.
    std::string TakeAcceptedPassword();
    // The key of the last KeyRead, once.
    std::string TakeKey();

private:
    void OnGatewayFrame(const uint8_t* frame, size_t length, SessionTime now) override;
    void Resend(int kind, SessionTime now) override;

    // Builds the frame, wipes the payload, and sends it as the request of `kind`.
    void SendV1Request(uint16_t command, std::vector<uint8_t>& payload, Request kind, SessionTime now,
                       bool resendable = true);
    void OnLoginQueryAnswer(uint8_t letter);
    void OnLogInAnswer(uint16_t command, uint8_t letter);
    void OnKeySaveAnswer(uint8_t letter);
    void EmitInvalid(SessionReason reason, const FieldProblem& problem, std::optional<int> field = std::nullopt);
    // A v1 password field holds 31 characters and a zero byte; one that does not fit is refused,
    // never cut, since a cut one locks the installer out. False after emitting Invalid.
    bool IsUsablePassword(const std::optional<std::string>& password);
    void SendPasswordChange(const std::string& current, const std::string& next, SessionTime now);
    void ForgetPendingChange();

    std::vector<uint8_t> m_lastFrame; // what Resend sends again
    std::string m_loginPassword;      // the password of the outstanding log-in
    std::string m_acceptedPassword;
    std::string m_key;
    // A password removal waiting for its confirmation: current and new (empty) password.
    std::optional<std::pair<std::string, std::string>> m_pendingChange;
};

} // namespace quarnel
