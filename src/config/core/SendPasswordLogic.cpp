/*
 * Drives the v1 log-in dialog. OnOk checks the typed password, builds the log-in payload and sends
 * it, and keeps the password in m_sent while the request is outstanding. OnGatewayFrame moves the
 * password to m_accepted when the gateway accepts it; TakePassword then hands it out once. On a
 * wrong password it wipes the password and clears the field. Each copy is wiped when it is
 * replaced or when the logic is destroyed.
 */
#include "config/core/SendPasswordLogic.h"

#include "config/core/SecretRules.h"
#include "config/core/V1Secrets.h"
#include "config/core/V1Texts.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

std::optional<std::string> UsableV1Password(const std::optional<std::string>& typed, Prompter& prompter)
{
    if (!IsStorableSecret(typed, prompter)) {
        return std::nullopt;
    }
    // A password of exactly V1_PASSWORD_MAX bytes passes. One byte more is refused with a prompt,
    // never shortened.
    if (typed->size() <= V1_PASSWORD_MAX) {
        return typed;
    }
    prompter.Show({QString::fromUtf8(v1texts::kPasswordTooLong),
                   QString::fromUtf8(v1texts::kPasswordErrorCaption), PromptIcon::Warning,
                   PromptButtons::Ok});
    return std::nullopt;
}

SendPasswordLogic::SendPasswordLogic(V1DialogHost& host, Prompter& prompter, SendPasswordForm& form,
                                     std::string macText)
    : ComServerDialogLogic(host, prompter, form, std::move(macText)), m_form(form), m_prompter(prompter)
{
}

SendPasswordLogic::~SendPasswordLogic()
{
    SecretWipe(m_sent);
    SecretWipe(m_accepted);
}

void SendPasswordLogic::OnOk()
{
    std::optional<std::string> password = UsableV1Password(m_form.ReadPassword(), m_prompter);
    // A usable password read while no gateway is selected is wiped before returning.
    if (!password || !HasSelectedGateway()) {
        if (password) {
            SecretWipe(*password);
        }
        return;
    }
    std::vector<uint8_t> payload = BuildV1PasswordLogin(*password);
    // An earlier password still held is wiped before being replaced.
    SecretWipe(m_sent);
    m_sent = std::move(*password);
    // When the send fails, no log-in is outstanding, so the held copy is dropped at once.
    if (!SendRequest(V1_PASSWORD, payload)) {
        SecretWipe(m_sent);
    }
}

std::string SendPasswordLogic::TakePassword()
{
    std::string password = std::move(m_accepted);
    // The moved-from string is cleared so a second call reliably returns empty.
    m_accepted.clear();
    return password;
}

void SendPasswordLogic::OnGatewayFrame(const V1FrameView& frame, const QByteArray& /*bytes*/)
{
    // Acceptance arrives either as V1_ACCEPTED or as an answer letter. TakeAnswer lets only the
    // outstanding request act on it.
    if (frame.command == V1_ACCEPTED) {
        if (TakeAnswer()) {
            Accepted();
        }
        return;
    }
    if (frame.command != V1_ANSWER) {
        return;
    }
    if (frame.letter == V1_ANSWER_ACCEPTED && TakeAnswer()) {
        Accepted();
    } else if (frame.letter == V1_ANSWER_WRONG_PASSWORD && TakeAnswer()) {
        SecretWipe(m_sent);
        Show(v1texts::kWrongPassword, v1texts::kPasswordErrorCaption, PromptIcon::Error);
        m_form.ClearPassword();
    }
}

void SendPasswordLogic::Accepted()
{
    SecretWipe(m_accepted);
    m_accepted = std::move(m_sent);
    m_sent.clear();
    Finish(true);
}

} // namespace quarnel
