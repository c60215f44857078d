#pragma once

#include "config/core/V1DialogForms.h"
#include "config/ui/CComServerDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;

namespace quarnel {

class CryptographicKeyLogic;

// Shows, generates and saves the encryption key of a v1 gateway after a successful log-in.
// "&Gem" saves; the dialog closes when the gateway confirms.
class CCryptographicKey final : public CComServerDialog, public CryptographicKeyForm
{
public:
    // `password` is the one the log-in accepted; `random` as CryptographicKeyLogic takes it.
    CCryptographicKey(V1DialogEnvironment environment, const std::string& macText, std::string password,
                      QWidget* parent = nullptr, std::function<uint32_t()> random = {});
    ~CCryptographicKey() override;

    CryptographicKeyLogic& Logic() { return *m_logic; }
    QLineEdit* KeyEdit() const { return m_key; }

    void accept() override;

    // CryptographicKeyForm
    std::optional<std::string> ReadKey() const override;
    void ShowKey(const std::string& key) override;
    void Finish(bool accepted) override { FinishDialog(accepted); }

private:
    QLineEdit* m_key = nullptr;
    QPushButton* m_generate = nullptr;
    std::unique_ptr<CryptographicKeyLogic> m_logic;
};

} // namespace quarnel
