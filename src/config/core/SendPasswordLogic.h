#pragma once

#include "config/core/ComServerDialogLogic.h"
#include "config/core/V1DialogForms.h"

#include <string>

namespace quarnel {

// The v1 log-in dialog without its widgets: OK sends the password, the gateway's answer closes the
// dialog or asks again.
class SendPasswordLogic final : public ComServerDialogLogic
{
public:
    SendPasswordLogic(V1DialogHost& host, Prompter& prompter, SendPasswordForm& form, std::string macText);
    ~SendPasswordLogic() override;

    void OnOk();

    // The password the gateway accepted (Windows-1252 bytes), once; empty before that.
    std::string TakePassword();

private:
    void OnGatewayFrame(const V1FrameView& frame, const QByteArray& bytes) override;
    void Accepted();

    SendPasswordForm& m_form;
    Prompter& m_prompter;
    std::string m_sent;     // the password of the outstanding log-in
    std::string m_accepted; // the one the gateway accepted
};

// Checks a password typed for a v1 gateway: none after telling the user why it cannot be used.
// A field holds 31 characters; a longer password is never cut, since a cut one locks the
// installer out.
std::optional<std::string> UsableV1Password(const std::optional<std::string>& typed, Prompter& prompter);

} // namespace quarnel
