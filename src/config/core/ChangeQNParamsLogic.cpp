#include "config/core/ChangeQNParamsLogic.h"

#include "config/core/V1Dialogs.h"
#include "config/core/V1Texts.h"
#include "device/ComServerVer1.h"
#include "protocol/SecretWipe.h"

#include <charconv>
#include <QString>

namespace quarnel {

namespace {

// A dotted address by the classic rules; a text that is none reads as 255.255.255.255.
uint32_t Address(const std::string& text)
{
    return ParseInetAddrText(text).value_or(0xFFFFFFFFu);
}

// A whole decimal number, blanks around it allowed.
std::optional<uint32_t> Integer(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.find_last_not_of(" \t");
    uint32_t value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

ChangeQNParamsInput ChangeQNParamsInputFor(const ComServerVer1& record, std::string pcNetmask,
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

std::string ChangeQNParamsLogic::DottedText(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF)
        .toStdString();
}

void ChangeQNParamsLogic::OnOpened()
{
    m_form.ShowFields({m_input.description, m_input.ip, m_input.netmask, m_input.gateway,
                       std::to_string(m_input.port)});
}

void ChangeQNParamsLogic::OnOk()
{
    const V1ParameterFields fields = m_form.ReadFields();
    // The description field is 32 bytes and the gateway expects a zero byte in it; a longer text
    // is refused rather than cut.
    if (fields.description.size() > DESCRIPTION_MAX) {
        Show(v1texts::kDescriptionTooLong, "", PromptIcon::Warning);
        m_form.FocusField(ChangeQNParamsForm::Field::Description);
        return;
    }
    const std::optional<uint32_t> port = Integer(fields.port);
    if (!port || *port < PORT_MIN || *port > 0xFFFF) {
        Show(v1texts::kPortRange, "", PromptIcon::Warning);
        m_form.FocusField(ChangeQNParamsForm::Field::Port);
        return;
    }
    if (!HasSelectedGateway()) {
        return;
    }
    std::vector<uint8_t> payload =
        BuildV1SetParameters(fields.description, Address(fields.ip), Address(fields.netmask),
                             Address(fields.gateway), static_cast<uint16_t>(*port));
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
    const uint32_t entered = Address(fields.ip);
    const uint32_t mask = Address(m_input.pcNetmask);
    // Without a PC gateway, the typed address keeps its own network part.
    const uint32_t gateway = Address(m_input.pcGateway.empty() ? fields.ip : m_input.pcGateway);
    const uint32_t address = (gateway & mask) | (entered & ~mask);
    m_form.SetAddressTexts(DottedText(address), m_input.pcNetmask, m_input.pcGateway);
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
