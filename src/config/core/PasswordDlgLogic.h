#pragma once

#include "config/core/ComServerDialogLogic.h"
#include "config/core/V1DialogForms.h"

#include <string>

namespace quarnel {

// The v1 change-password dialog without its widgets: OK checks the new password twice, asks before
// a password is removed, and sends the change; the gateway's answer says how it went.
class PasswordDlgLogic final : public ComServerDialogLogic
{
public:
    PasswordDlgLogic(V1DialogHost& host, Prompter& prompter, PasswordDlgForm& form, std::string macText);

    void OnOk();

private:
    void OnGatewayFrame(const V1FrameView& frame, const QByteArray& bytes) override;

    PasswordDlgForm& m_form;
    Prompter& m_prompter;
};

} // namespace quarnel
