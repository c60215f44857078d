#pragma once

#include "config/core/ComServerDialogLogic.h"
#include "config/core/V1DialogForms.h"

#include <cstdint>
#include <string>

namespace quarnel {

class GatewayRecord;
class V1Dialogs;

// What the view hands the v1 parameter dialog: the gateway's values (Windows-1252 texts) and this
// PC's netmask and gateway as its fields show them.
struct ChangeQNParamsInput
{
    std::string description;
    std::string ip;
    std::string netmask;
    std::string gateway;
    std::string macText;
    uint16_t port = 0;
    std::string pcNetmask;
    std::string pcGateway;
};

// The dialog's input for a gateway's record, with this PC's netmask and gateway texts.
ChangeQNParamsInput ChangeQNParamsInputFor(const GatewayRecord& record, std::string pcNetmask,
                                           std::string pcGateway);

// The v1 parameter dialog without its widgets: the checks and the parameter set on OK, the
// address arithmetic of "Som denne PC", and the password and key dialogs it opens.
class ChangeQNParamsLogic final : public ComServerDialogLogic
{
public:
    ChangeQNParamsLogic(const V1DialogLink& link, Prompter& prompter, ChangeQNParamsForm& form,
                        V1Dialogs& dialogs, ChangeQNParamsInput input);

    // Checks the fields and sends them; the dialog closes when the gateway answers with its status.
    void OnOk();
    void OnAddressLikePc();
    void OnChangePassword();
    void OnCryptographicKey();
    void OnForgottenPassword();

private:
    void OnOpened() override;
    void OnSessionEvent(const SessionEvent& event) override;

    ChangeQNParamsForm& m_form;
    V1Dialogs& m_dialogs;
    ChangeQNParamsInput m_input;
};

} // namespace quarnel
