#pragma once

#include "config/core/ComServerDialogLogic.h"
#include "config/core/V1DialogForms.h"

#include <string>

namespace quarnel {

// The v1 log-in dialog without its widgets: OK sends the password, the gateway's answer closes the
// dialog or asks again.
class LogInLogic final : public ComServerDialogLogic
{
public:
    LogInLogic(const V1DialogLink& link, Prompter& prompter, LogInForm& form, std::string macText);
    ~LogInLogic() override;

    void OnOk();

    // The password the gateway accepted (Windows-1252 bytes), once; empty before that.
    std::string TakePassword();

private:
    void OnSessionEvent(const SessionEvent& event) override;

    LogInForm& m_form;
    std::string m_accepted;
};

} // namespace quarnel
