#pragma once

#include "config/core/V1DialogForms.h"
#include "config/ui/CComServerDialog.h"

#include <memory>
#include <string>

class QLineEdit;

namespace quarnel {

class LogInLogic;

// Log-in to a v1 gateway that wants its password. Closes with OK when the gateway lets the user in.
class CLogInDialog final : public CComServerDialog, public LogInForm
{
public:
    CLogInDialog(V1DialogEnvironment environment, const std::string& macText, QWidget* parent = nullptr);
    ~CLogInDialog() override;

    LogInLogic& Logic() { return *m_logic; }
    // The password the gateway accepted, once the dialog closed with OK; the dialog forgets it.
    std::string TakePassword();

    void accept() override;

    // LogInForm
    std::optional<std::string> ReadPassword() const override;
    void ClearPassword() override;
    void Finish(bool accepted) override { FinishDialog(accepted); }

private:
    QLineEdit* m_password = nullptr;
    std::unique_ptr<LogInLogic> m_logic;
};

} // namespace quarnel
