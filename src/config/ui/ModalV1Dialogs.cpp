/*
 * Opens each first-generation dialog modally over the stored parent with the stored link. LogIn
 * returns the password only when the dialog is accepted. The change-password and key dialogs
 * report only whether they were accepted.
 */
#include "config/ui/ModalV1Dialogs.h"

#include "config/ui/CCryptographicKey.h"
#include "config/ui/CLogInDialog.h"
#include "config/ui/CPasswordDlg.h"

namespace quarnel {

std::optional<std::string> ModalV1Dialogs::LogIn(const std::string& macText)
{
    // The two null entries of the environment are left empty for the real dialogs.
    CLogInDialog dialog({m_link, nullptr, nullptr}, macText, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.TakePassword();
}

bool ModalV1Dialogs::ChangePassword(const std::string& macText)
{
    CPasswordDlg dialog({m_link, nullptr, nullptr}, macText, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool ModalV1Dialogs::CryptographicKey(const std::string& macText, const std::string& password)
{
    CCryptographicKey dialog({m_link, nullptr, nullptr}, macText, password, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quarnel
