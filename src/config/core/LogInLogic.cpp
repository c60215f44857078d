/*
 * Drives the v1 log-in dialog: OK hands the typed password to the session and pumps it, and the
 * session's events either finish the dialog, keeping the accepted password until it is taken, or
 * report and let the user try again.
 */
#include "config/core/LogInLogic.h"

#include "protocol/SecretWipe.h"

namespace quarnel {

LogInLogic::LogInLogic(const V1DialogLink& link, Prompter& prompter, LogInForm& form, std::string macText)
    : ComServerDialogLogic(link, prompter, form, std::move(macText)), m_form(form)
{}

LogInLogic::~LogInLogic()
{
    SecretWipe(m_accepted);
}

void LogInLogic::OnOk()
{
    if (!IsOpen()) {
        return;
    }
    std::optional<std::string> password = m_form.ReadPassword();
    // The password may be none and is passed on as such; the typed copy is wiped right after the
    // session has it.
    Session().LogIn(password, Now());
    if (password) {
        SecretWipe(*password);
    }
    Pump();
}

std::string LogInLogic::TakePassword()
{
    // std::exchange leaves m_accepted empty, so a second call returns an empty string.
    return std::exchange(m_accepted, {});
}

void LogInLogic::OnSessionEvent(const SessionEvent& event)
{
    switch (event.kind) {
    case SessionEventKind::Done:
        // The old bytes are wiped before being overwritten.
        SecretWipe(m_accepted);
        m_accepted = Session().TakeAcceptedPassword();
        Finish(true);
        break;
    case SessionEventKind::Refused:
        // The wrong password: said, the field emptied for the next try.
        ShowAll(event);
        m_form.ClearPassword();
        break;
    default:
        ShowAll(event);
        break;
    }
}

} // namespace quarnel
