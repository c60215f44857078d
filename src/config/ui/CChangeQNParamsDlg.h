#pragma once

#include "config/core/ChangeQNParamsLogic.h"
#include "config/core/V1DialogForms.h"
#include "config/ui/CComServerDialog.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace quarnel {

// The parameter dialog of one first-generation gateway: description, addresses and port, and the
// way to its password and encryption key. OK sends; the dialog closes when the gateway answers with
// its new status.
class CChangeQNParamsDlg final : public CComServerDialog, public ChangeQNParamsForm
{
public:
    CChangeQNParamsDlg(V1DialogEnvironment environment, ChangeQNParamsInput input, QWidget* parent = nullptr);
    ~CChangeQNParamsDlg() override;

    ChangeQNParamsLogic& Logic() { return *m_logic; }

    void accept() override;

    // ChangeQNParamsForm
    V1ParameterFields ReadFields() const override;
    void ShowFields(const V1ParameterFields& fields) override;
    void SetAddressTexts(const std::string& ip, const std::string& netmask, const std::string& gateway) override;
    void FocusField(Field field) override;
    void Finish(bool accepted) override { FinishDialog(accepted); }

private:
    QGroupBox* BuildIdentification(const std::string& macText);
    QGroupBox* BuildNetwork();
    QGroupBox* BuildKey();
    QGroupBox* BuildPassword();

    std::unique_ptr<V1Dialogs> m_ownDialogs;
    std::unique_ptr<ChangeQNParamsLogic> m_logic;

    QLineEdit* m_mac = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_netmask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QPushButton* m_likePc = nullptr;
    QLineEdit* m_port = nullptr;
    QPushButton* m_key = nullptr;
    QPushButton* m_changePassword = nullptr;
    QPushButton* m_forgotten = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace quarnel
