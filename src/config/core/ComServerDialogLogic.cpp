#include "config/core/ComServerDialogLogic.h"

#include "config/core/V1DialogForms.h"
#include "discovery/core/Clock.h"
#include "discovery/core/NoAnswerText.h"

namespace quarnel {

ComServerDialogLogic::ComServerDialogLogic(const V1DialogLink& link, Prompter& prompter, V1DialogForm& form,
                                           std::string macText)
    : m_link(link), m_prompter(prompter), m_form(form), m_macText(std::move(macText)),
      m_session(ParseMacText(m_macText), link.policy)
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
    m_driver = std::make_unique<SessionDriver>(*m_link.link, m_session,
                                               [this](const SessionEvent& event) { OnEvent(event); });
    OnOpened();
}

void ComServerDialogLogic::Close()
{
    m_driver.reset();
}

SessionTime ComServerDialogLogic::Now() const
{
    return m_link.link != nullptr ? m_link.link->LinkClock().MonotonicMilliseconds() : 0;
}

void ComServerDialogLogic::Pump()
{
    if (m_driver) {
        m_driver->Pump();
    } else {
        // Closed: what the call queued is not sent.
        m_session.TakeFrames();
        m_session.TakeEvents();
    }
}

void ComServerDialogLogic::OnEvent(const SessionEvent& event)
{
    if (event.kind == SessionEventKind::NoAnswer) {
        Show({NoAnswerText(m_link.firewallUnchecked).toStdString(), NO_ANSWER_CAPTION, PromptIcon::Warning});
        return;
    }
    OnSessionEvent(event);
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
    for (const SessionMessage& message : event.messages) {
        Show(message);
    }
}

void ComServerDialogLogic::Finish(bool accepted)
{
    Close();
    m_form.Finish(accepted);
}

} // namespace quarnel
