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
    CryptographicKeyLogic(V1DialogHost& host, Prompter& prompter, CryptographicKeyForm& form, std::string macText,
                          std::string password, std::function<uint32_t()> random = {});
    ~CryptographicKeyLogic() override;

    void OnGenerate();
    void OnSave();

    // "Modtaget uventet svar fra Gateway ..." for a command and a status letter.
    static QString UnexpectedAnswerText(uint16_t command, uint8_t status);

private:
    void OnOpened() override;
    void OnGatewayFrame(const V1FrameView& frame, const QByteArray& bytes) override;

    CryptographicKeyForm& m_form;
    Prompter& m_prompter;
    std::string m_password;
    std::function<uint32_t()> m_random;
    // The answer the outstanding request calls for: V1_KEY_REPLY to the key read, V1_ANSWER to a save.
    uint16_t m_expectedAnswer = 0;
};

} // namespace quarnel
