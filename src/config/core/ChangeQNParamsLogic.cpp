/*
 * Supplies the v1 parameter dialog's logic without widgets. ChangeQNParamsInputFor copies a
 * record's texts into the input, and OnOpened fills the form from it. OnOk reads the form and
 * hands it to the session. OnSessionEvent turns the session's answer into a message with focus, a
 * close with OK, or a queued log-in. The password, key and "like this PC" actions all work on the
 * same MAC text and form.
 */
#include "config/core/ChangeQNParamsLogic.h"

#include "config/core/FieldRules.h"
#include "config/core/V1Dialogs.h"
#include "device/GatewayRecord.h"
#include "protocol/SecretWipe.h"
#include "texts/V1Texts.h"

namespace quarnel {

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

ChangeQNParamsLogic::ChangeQNParamsLogic(const V1DialogLink& link, Prompter& prompter,
                                         ChangeQNParamsForm& form, V1Dialogs& dialogs,
                                         ChangeQNParamsInput input)
    : ComServerDialogLogic(link, prompter, form, input.macText), m_form(form), m_dialogs(dialogs),
      m_input(std::move(input))
{}

void ChangeQNParamsLogic::OnOpened()
{
    // The port is shown as decimal text, in the field order description, IP, netmask, gateway,
    // port.
    m_form.ShowFields(
        {m_input.description, m_input.ip, m_input.netmask, m_input.gateway, std::to_string(m_input.port)});
}

void ChangeQNParamsLogic::OnOk()
{
    // OK does nothing while the turn is closed, because Session() needs an open conversation.
    if (!IsOpen()) {
        return;
    }
    Session().SetParameters(m_form.ReadFields(), Now());
    // Pump sends the frames and delivers this call's events to OnSessionEvent before it returns.
    Pump();
}

void ChangeQNParamsLogic::OnSessionEvent(const SessionEvent& event)
{
    switch (event.kind) {
    case SessionEventKind::Invalid:
        // The first field that cannot be sent as typed is named and focused.
        Show(RenderSessionNote(event.notes.front()));
        if (event.field) {
            // event.field is cast straight to the form's Field enum, so the session's field
            // numbering must match the form's.
            m_form.FocusField(static_cast<ChangeQNParamsForm::Field>(*event.field));
        }
        break;
    case SessionEventKind::Done:
        Finish(true);
        break;
    case SessionEventKind::PasswordNeeded:
        // Log in; the user saves again afterwards, nothing is resent by itself. The log-in takes
        // its turn in the same conversation, so it opens once this event has been handled.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The dialog may have closed before the queued call runs.
                if (!IsOpen()) {
                    return;
                }
                // The returned password is not used here, so it is wiped at once.
                if (std::optional<std::string> password = m_dialogs.LogIn(MacText())) {
                    SecretWipe(*password);
                }
            },
            Qt::QueuedConnection);
        break;
    default:
        ShowAll(event);
        break;
    }
}

void ChangeQNParamsLogic::OnAddressLikePc()
{
    // What it makes is shown in the field, and OK checks it like anything typed.
    const AddressTexts texts = AddressLikePc(m_form.ReadFields().ip, m_input.pcNetmask, m_input.pcGateway);
    m_form.SetAddressTexts(texts.ip, texts.netmask, texts.gateway);
}

void ChangeQNParamsLogic::OnChangePassword()
{
    m_dialogs.ChangePassword(MacText());
}

void ChangeQNParamsLogic::OnCryptographicKey()
{
    // A cancelled log-in opens no key dialog. The password is wiped only after the key dialog
    // returns.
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
