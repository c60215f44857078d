/*
 * Drives the v1 change-password dialog: OK passes the typed current, new and confirming passwords
 * to the session, wipes the typed copies and pumps. The session's events then decide: clear the
 * new-password fields, ask to confirm, finish accepted, or report and stay open.
 */
#include "config/core/PasswordDlgLogic.h"

#include "protocol/SecretWipe.h"

namespace quarnel {

PasswordDlgLogic::PasswordDlgLogic(const V1DialogLink& link, Prompter& prompter, PasswordDlgForm& form,
                                   std::string macText)
    : ComServerDialogLogic(link, prompter, form, std::move(macText)), m_form(form)
{}

void PasswordDlgLogic::OnOk()
{
    if (!IsOpen()) {
        return;
    }
    PasswordDlgForm::Passwords typed = m_form.ReadPasswords();
    Session().ChangePassword(typed, Now());
    // Each present copy is wiped once the session has been given them; unset ones are skipped.
    for (std::optional<std::string>* text : {&typed.current, &typed.next, &typed.confirmation}) {
        if (*text) {
            SecretWipe(**text);
        }
    }
    Pump();
}

void PasswordDlgLogic::OnSessionEvent(const SessionEvent& event)
{
    switch (event.kind) {
    case SessionEventKind::Invalid:
        ShowAll(event);
        // Only a problem with the new passwords clears those two fields; the current password
        // stays as typed.
        if (event.field == V1ConfigSession::NEW_PASSWORDS_FIELD) {
            m_form.ClearNewPasswords();
        }
        break;
    case SessionEventKind::ConfirmationNeeded: {
        // Enter must never remove a password: the question defaults to No.
        const bool yes =
            Show(RenderSessionNote(event.notes.front()), PromptButtons::YesNo, PromptAnswer::No) == PromptAnswer::Yes;
        Session().Confirm(yes, Now());
        Pump();
        break;
    }
    case SessionEventKind::Done:
        ShowAll(event);
        // The notes are shown before the dialog closes as accepted.
        Finish(true);
        break;
    default:
        // A wrong current password: said, and the dialog stays open with its fields.
        ShowAll(event);
        break;
    }
}

} // namespace quarnel
