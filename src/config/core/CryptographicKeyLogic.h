#pragma once

#include "config/core/ComServerDialogLogic.h"
#include "config/core/V1DialogForms.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quarnel {

// The v1 encryption-key dialog without its widgets: it reads the gateway's key on opening,
// generates a random one on request and saves the key shown.
class CryptographicKeyLogic final : public ComServerDialogLogic
{
public:
    // `password` is the one the log-in just accepted (Windows-1252 bytes); it is wiped with this
    // object. `random` gives uniform 32-bit numbers for "Generer krypteringsnøgle"; none: the
    // system's secure source.
    CryptographicKeyLogic(const V1DialogLink& link, Prompter& prompter, CryptographicKeyForm& form,
                          std::string macText, std::string password, std::function<uint32_t()> random = {});
    ~CryptographicKeyLogic() override;

    void OnGenerate();
    void OnSave();

private:
    void OnOpened() override;
    void OnSessionEvent(const SessionEvent& event) override;

    CryptographicKeyForm& m_form;
    std::string m_password;
    std::function<uint32_t()> m_random;
};

} // namespace quarnel
