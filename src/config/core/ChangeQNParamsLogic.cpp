#include "config/core/ChangeQNParamsLogic.h"

#include "config/core/FieldRules.h"
#include "config/core/V1Dialogs.h"
#include "config/core/V1Texts.h"
#include "device/GatewayRecord.h"
#include "device/Ipv4Address.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

namespace {

// "Som denne PC" reads a text that is no address as 255.255.255.255, as inet_addr did; what it
// makes is shown in the field, and OK checks it like anything typed.
uint32_t AddressOrAllOnes(const std::string& text)
{
    return ParseIpv4Address(text).value_or(0xFFFFFFFFu);
}

} // namespace

ChangeQNParamsInput ChangeQNParamsInputFor(const GatewayRecord& record, std::string pcNetmask,
                                           std::string pcGateway)
{
    ChangeQNParamsInput input;
    input.description = record.m_description;
    input.ip = record.GetIpText();
    input.netmask = record.GetNetmaskText();
    input.gateway = record.GetGatewayText();
    input.macText = record.GetMacText();
    input.port = record.m_port;
    input.pcNetmask = std::move(pcNetmask);
    input.pcGateway = std::move(pcGateway);
    return input;
}

ChangeQNParamsLogic::ChangeQNParamsLogic(V1DialogHost& host, Prompter& prompter, ChangeQNParamsForm& form,
                                         V1Dialogs& dialogs, ChangeQNParamsInput input)
    : ComServerDialogLogic(host, prompter, form, input.macText), m_form(form), m_dialogs(dialogs),
      m_input(std::move(input))
{
}

void ChangeQNParamsLogic::OnOpened()
{
    m_form.ShowFields({m_input.description, m_input.ip, m_input.netmask, m_input.gateway,
                       std::to_string(m_input.port)});
}

void ChangeQNParamsLogic::OnOk()
{
    const V1ParameterFields fields = m_form.ReadFields();
    // Nothing is cut or converted on its way out: the first field that cannot be sent as typed
    // is named, and nothing is sent.
    const std::vector<V1FieldProblem> problems = V1ParameterProblems(fields);
    if (!problems.empty()) {
        Show(problems.front().text, "", PromptIcon::Warning);
        m_form.FocusField(problems.front().field);
        return;
    }
    if (!HasSelectedGateway()) {
        return;
    }
    std::vector<uint8_t> payload = BuildV1SetParameters(
        fields.description, *ParseIpv4Address(fields.ip), *ParseIpv4Address(fields.netmask),
        *ParseIpv4Address(fields.gateway), *ParseV1PortText(fields.port));
    SendRequest(V1_SET_PARAMETERS, payload);
}

void ChangeQNParamsLogic::OnGatewayFrame(const V1FrameView& frame, const QByteArray& /*bytes*/)
{
    if (frame.command == V1_STATUS_REPLY) {
        // The gateway answers a saved change with its new status.
        if (TakeAnswer()) {
            Finish(true);
        }
        return;
    }
    if (frame.command != V1_ANSWER || !TakeAnswer()) {
        return;
    }
    if (frame.letter == V1_ANSWER_PROTECTED) {
        // Log in; the user saves again afterwards, nothing is resent by itself.
        std::optional<std::string> password = m_dialogs.LogIn(MacText());
        if (password) {
            SecretWipe(*password);
        }
    }
}

void ChangeQNParamsLogic::OnAddressLikePc()
{
    const V1ParameterFields fields = m_form.ReadFields();
    const uint32_t entered = AddressOrAllOnes(fields.ip);
    const uint32_t mask = AddressOrAllOnes(m_input.pcNetmask);
    // Without a PC gateway, the typed address keeps its own network part.
    const uint32_t gateway = AddressOrAllOnes(m_input.pcGateway.empty() ? fields.ip : m_input.pcGateway);
    const uint32_t address = (gateway & mask) | (entered & ~mask);
    m_form.SetAddressTexts(Ipv4Text(address), m_input.pcNetmask, m_input.pcGateway);
}

void ChangeQNParamsLogic::OnChangePassword()
{
    m_dialogs.ChangePassword(MacText());
}

void ChangeQNParamsLogic::OnCryptographicKey()
{
    std::optional<std::string> password = m_dialogs.LogIn(MacText());
    if (!password) {
        return;
    }
    m_dialogs.CryptographicKey(MacText(), *password);
    SecretWipe(*password);
}

void ChangeQNParamsLogic::OnForgottenPassword()
{
    Show(v1texts::kForgottenText, v1texts::kForgottenCaption, PromptIcon::Information);
}

} // namespace quarnel
