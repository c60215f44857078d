#include "config/core/ComServerDialogLogic.h"

#include "config/core/V1DialogForms.h"
#include "discovery/core/Clock.h"
#include "discovery/core/NoAnswerText.h"
#include "texts/SessionTexts.h"

namespace quarnel {

ComServerDialogLogic::ComServerDialogLogic(const V1DialogLink& link, Prompter& prompter, V1DialogForm& form,
                                           std::string macText)
    : m_link(link), m_prompter(prompter), m_form(form), m_macText(std::move(macText))
{}

ComServerDialogLogic::~ComServerDialogLogic()
{
    Close();
}

void ComServerDialogLogic::Open()
{
    // An empty MAC text gives all zeros, which must not pass for a gateway.
    if (IsOpen() || m_link.link == nullptr || m_macText.empty()) {
        return;
    }
    const MacAddress mac = ParseMacText(m_macText);
    if (m_link.conversation && m_link.conversation->Session().Mac() == mac) {
        m_conversation = m_link.conversation;
    } else {
        m_conversation = std::make_shared<V1Conversation>(*m_link.link, mac, m_link.policy);
    }
    m_turn = m_conversation->TakeTurn([this](const SessionEvent& event) { OnEvent(event); });
    OnOpened();
}

void ComServerDialogLogic::Close()
{
    m_turn.End();
    // One of its own ends here, and with it the subscription; a shared one goes on.
    m_conversation.reset();
    m_prompter.Withdraw(std::exchange(m_noAnswer, PromptHandle{}));
}

SessionTime ComServerDialogLogic::Now() const
{
    return m_conversation ? m_conversation->Now() : 0;
}

void ComServerDialogLogic::Pump()
{
    if (m_conversation) {
        m_conversation->Pump();
    }
}

void ComServerDialogLogic::OnEvent(const SessionEvent& event)
{
    switch (event.kind) {
    case SessionEventKind::NoAnswer:
        // It asks nothing: it stays open while a late answer may still come, and that withdraws
        // it. One open message says it all.
        if (!m_prompter.IsShowing(m_noAnswer)) {
            m_noAnswer = m_prompter.Post({NoAnswerText(m_link.firewallUnchecked),
                                          QString::fromUtf8(NO_ANSWER_CAPTION), PromptIcon::Warning});
        }
        break;
    case SessionEventKind::LateAnswer:
        m_prompter.Withdraw(std::exchange(m_noAnswer, PromptHandle{}));
        break;
    default:
        OnSessionEvent(event);
        break;
    }
}

PromptAnswer ComServerDialogLogic::Show(const SessionMessage& message, PromptButtons buttons,
                                        std::optional<PromptAnswer> defaultAnswer)
{
    return m_prompter.Show({QString::fromStdString(message.text), QString::fromStdString(message.caption),
                            message.icon, buttons, defaultAnswer});
}

PromptAnswer ComServerDialogLogic::Show(const char* text, const char* caption, PromptIcon icon)
{
    return Show(SessionMessage{text, caption, icon});
}

void ComServerDialogLogic::ShowAll(const SessionEvent& event)
{
    for (const SessionMessage& message : RenderSessionNotes(event)) {
        Show(message);
    }
}

void ComServerDialogLogic::Finish(bool accepted)
{
    Close();
    m_form.Finish(accepted);
}

} // namespace quarnel
