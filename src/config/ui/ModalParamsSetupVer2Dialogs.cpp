/*
 * Runs each second-generation sub-dialog modally over the stored parent. It returns the dialog's
 * result only when the dialog is accepted; a cancelled or closed dialog gives nullopt.
 */
#include "config/ui/ModalParamsSetupVer2Dialogs.h"

#include "config/ui/CChangePassV2.h"
#include "config/ui/CEnterAccessCodeV2.h"

namespace quarnel {

std::optional<std::string> ModalParamsSetupVer2Dialogs::EnterAccessCode()
{
    CEnterAccessCodeV2 dialog(m_prompter, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Taken after exec, while the dialog still exists.
    return dialog.TakeAccessCode();
}

std::optional<std::string> ModalParamsSetupVer2Dialogs::ChangePassword()
{
    CChangePassV2 dialog(m_prompter, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.TakePassword();
}

} // namespace quarnel
