/*
 * Drives the v1 key dialog: on opening it asks the session to fetch the key with the accepted
 * password, and OnSave asks it to save what the form holds. The session's events come back through
 * OnSessionEvent, which shows a read key and closes the dialog on Done or Refused. Each local copy
 * of a key is wiped once the form has it.
 */
#include "config/core/CryptographicKeyLogic.h"

#include "config/core/V1Secrets.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

CryptographicKeyLogic::CryptographicKeyLogic(const V1DialogLink& link, Prompter& prompter,
                                             CryptographicKeyForm& form, std::string macText,
                                             std::string password, std::function<uint32_t()> random)
    : ComServerDialogLogic(link, prompter, form, std::move(macText)), m_form(form),
      m_password(std::move(password)), m_random(std::move(random))
{}

CryptographicKeyLogic::~CryptographicKeyLogic()
{
    SecretWipe(m_password);
}

void CryptographicKeyLogic::OnOpened()
{
    Session().FetchKey(m_password, Now());
    Pump();
}

void CryptographicKeyLogic::OnGenerate()
{
    std::string key = m_random ? GenerateV1Key(m_random) : GenerateV1Key();
    m_form.ShowKey(key);
    SecretWipe(key);
}

void CryptographicKeyLogic::OnSave()
{
    // A save asked for before the dialog is open does nothing.
    if (!IsOpen()) {
        return;
    }
    std::optional<std::string> key = m_form.ReadKey();
    // A key the form cannot read is passed on as none rather than stopped here.
    Session().SaveKey(m_password, key, Now());
    if (key) {
        SecretWipe(*key);
    }
    Pump();
}

void CryptographicKeyLogic::OnSessionEvent(const SessionEvent& event)
{
    switch (event.kind) {
    case SessionEventKind::KeyRead: {
        std::string key = Session().TakeKey();
        m_form.ShowKey(key);
        SecretWipe(key);
        break;
    }
    case SessionEventKind::Done:
        ShowAll(event);
        Finish(true);
        break;
    case SessionEventKind::Refused:
        // A wrong password or an unexpected answer to the save: said, and the dialog closes.
        ShowAll(event);
        Finish(false);
        break;
    // Every other kind is only shown, and the dialog stays open.
    default:
        ShowAll(event);
        break;
    }
}

} // namespace quarnel
