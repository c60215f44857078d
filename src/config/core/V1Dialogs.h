#pragma once

#include <optional>
#include <string>

namespace quarnel {

// What belongs here: the v1 dialogs the parameter dialog opens over itself. A seam so tests can script them;
// the real ones are CLogInDialog, CPasswordDlg and CCryptographicKey. Passwords are Windows-1252 bytes and
// secrets: the caller wipes what it gets, implementations keep no copy.
class V1Dialogs
{
public:
    virtual ~V1Dialogs() = default;

    // The log-in dialog for the gateway with this MAC text: the password it logged in with, or
    // none when the user gave up.
    virtual std::optional<std::string> LogIn(const std::string& macText) = 0;
    // The change-password dialog; true when the gateway confirmed the change.
    virtual bool ChangePassword(const std::string& macText) = 0;
    // The encryption-key dialog, working with the password of a log-in that just succeeded.
    virtual bool CryptographicKey(const std::string& macText, const std::string& password) = 0;
};

} // namespace quarnel
