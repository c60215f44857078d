/*
 * V1Configuration keeps at most one V1Conversation, for one gateway, from Ask until the parameter
 * dialog or the answer handler ends it. Ask replaces any earlier conversation and sends the log-in
 * query. It then delivers the answer through a zero-delay timer, so the callback runs from the
 * event loop after this event's handling. OpenLogin and OpenParameters reuse the running
 * conversation only when its MAC matches the gateway's text. A shared flag, m_alive, lets a queued
 * callback find out that this object was destroyed before the timer fired.
 */
#include "config/ui/V1DialogOpeners.h"

#include "config/core/V1Conversation.h"
#include "config/core/V1DialogLink.h"
#include "config/ui/CChangeQNParamsDlg.h"
#include "config/ui/CLogInDialog.h"
#include "discovery/core/ConfigurationLink.h"
#include "protocol/SecretWipe.h"

#include <QCoreApplication>
#include <QTimer>

namespace quarnel {

namespace {

// Maps an event to the access the caller is told; every kind not listed counts as no answer.
V1Access AccessOf(SessionEventKind kind)
{
    switch (kind) {
    case SessionEventKind::PasswordNeeded:
        return V1Access::LogInFirst;
    case SessionEventKind::Done:
        return V1Access::Open;
    case SessionEventKind::Refused:
        return V1Access::WrongPassword;
    default:
        return V1Access::NoAnswer;
    }
}

} // namespace

V1Configuration::V1Configuration(ConfigurationLink& view) : m_view(view), m_alive(std::make_shared<bool>(true))
{}

V1Configuration::~V1Configuration()
{
    *m_alive = false;
}

std::shared_ptr<V1Conversation> V1Configuration::ConversationFor(const std::string& macText) const
{
    // Matched by parsed MAC address, so the text's spelling does not matter, only the address it
    // names.
    if (m_conversation && m_conversation->Session().Mac() == ParseMacText(macText)) {
        return m_conversation;
    }
    return nullptr;
}

void V1Configuration::Ask(const MacAddress& mac, std::function<void(V1Access)> answered)
{
    // The old question's turn ends before its conversation is replaced, keeping the order that
    // m_question must end first.
    m_question.End();
    m_conversation = std::make_shared<V1Conversation>(m_view, mac, DesktopV1DialogLink(m_view).policy);
    // A weak pointer keeps the callback from holding the conversation alive and lets it tell
    // whether Ask replaced it.
    const std::weak_ptr<V1Conversation> conversation = m_conversation;
    m_question = m_conversation->TakeTurn(
        [this, conversation, answered = std::move(answered)](const SessionEvent& event) {
            // Progress events are ignored; only an event that ends a step, or a request for a
            // password, answers the question.
            if (!EndsStep(event.kind) && event.kind != SessionEventKind::PasswordNeeded) {
                return;
            }
            // Ending the turn here means later events no longer reach this handler, so `answered`
            // is queued once.
            m_question.End();
            // The dialogs the answer opens take their turns from the event loop, not inside this
            // event's handling.
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [this, alive = m_alive, conversation, answered, access = AccessOf(event.kind)] {
                                   // Drops the answer if this object is gone or a newer Ask
                                   // replaced the conversation meanwhile.
                                   if (!*alive || conversation.lock() != m_conversation) {
                                       return; // asked again meanwhile
                                   }
                                   answered(access);
                                   // Checked again because `answered` opens dialogs that may end
                                   // or replace the conversation, or destroy this object.
                                   if (*alive && conversation.lock() == m_conversation) {
                                       m_conversation.reset();
                                   }
                               });
        });
    // The query is sent only after the turn is registered, so the reply reaches the handler above.
    m_conversation->Session().QueryLogin(m_conversation->Now());
    m_conversation->Pump();
}

bool V1Configuration::OpenLogin(QWidget* parent, const QString& macText)
{
    V1DialogLink link = DesktopV1DialogLink(m_view);
    link.conversation = ConversationFor(macText.toStdString());
    CLogInDialog dialog({link, nullptr, nullptr}, macText.toStdString(), parent);
    // Whatever the result, the password is taken out of the dialog below and wiped.
    const bool loggedIn = dialog.exec() == QDialog::Accepted;
    // Opened from the view, the log-in only opens the gateway; its password is not needed.
    std::string password = dialog.TakePassword();
    // Wipes the copy taken from the dialog before it leaves scope.
    SecretWipe(password);
    return loggedIn;
}

bool V1Configuration::OpenParameters(QWidget* parent, const V1ParameterDialogInput& input)
{
    ChangeQNParamsInput values;
    values.description = input.description;
    values.ip = input.ipText;
    values.netmask = input.netmaskText;
    values.gateway = input.gatewayText;
    values.macText = input.macText;
    values.port = input.port;
    values.pcNetmask = input.pcNetmask.toStdString();
    values.pcGateway = input.pcGateway.toStdString();
    V1DialogLink link = DesktopV1DialogLink(m_view);
    link.conversation = ConversationFor(input.macText);
    bool saved = false;
    {
        // Scoped so the dialog, and everything stacked over it, is gone before the conversation is
        // reset.
        CChangeQNParamsDlg dialog({link, nullptr, nullptr}, std::move(values), parent);
        saved = dialog.exec() == QDialog::Accepted;
    }
    // Resets only if the conversation is still the one this dialog used. When none matched, both
    // are null and the reset does nothing.
    if (link.conversation == m_conversation) {
        m_conversation.reset();
    }
    return saved;
}

} // namespace quarnel
