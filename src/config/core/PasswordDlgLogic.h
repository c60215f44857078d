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
    PasswordDlgLogic(const V1DialogLink& link, Prompter& prompter, PasswordDlgForm& form,
                     std::string macText);

    void OnOk();

private:
    void OnSessionEvent(const SessionEvent& event) override;

    PasswordDlgForm& m_form;
};

} // namespace quarnel
