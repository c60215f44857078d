#pragma once

#include "config/core/V1DialogForms.h"
#include "config/ui/CComServerDialog.h"

#include <memory>
#include <string>

class QLineEdit;

namespace quarnel {

class PasswordDlgLogic;

// Changes or removes the password of a v1 gateway. Closes with OK when the gateway confirms.
class CPasswordDlg final : public CComServerDialog, public PasswordDlgForm
{
public:
    static constexpr int FIELD_LIMIT = 32;

    CPasswordDlg(V1DialogEnvironment environment, const std::string& macText, QWidget* parent = nullptr);
    ~CPasswordDlg() override;

    PasswordDlgLogic& Logic() { return *m_logic; }

    void accept() override;

    // PasswordDlgForm
    Passwords ReadPasswords() const override;
    void ClearNewPasswords() override;
    void Finish(bool accepted) override { FinishDialog(accepted); }

private:
    QLineEdit* m_current = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirmation = nullptr;
    std::unique_ptr<PasswordDlgLogic> m_logic;
};

} // namespace quarnel
