#pragma once

#include "config/core/V1ConfigSession.h"
#include "config/core/V1Conversation.h"
#include "config/core/V1DialogLink.h"
#include "discovery/core/Prompter.h"
#include "texts/SessionTexts.h"

#include <memory>
#include <QObject>
#include <string>

namespace quarnel {

class V1DialogForm;

// What every v1 dialog that talks to one gateway shares, without widgets: its turn in the log-in
// and change with that gateway (the link's conversation, or one of its own), from opening to
// closing. A v1 dialog opened from another gets the session's events while it is open and hands
// them back when it closes; what it asked and left unanswered is dropped then.
//
// The session's events reach the dialog one at a time from the event loop, never from inside the
// receive path, so a dialog may open message boxes on them.
class ComServerDialogLogic : public QObject
{
public:
    ~ComServerDialogLogic() override;
    ComServerDialogLogic(const ComServerDialogLogic&) = delete;
    ComServerDialogLogic& operator=(const ComServerDialogLogic&) = delete;

    // Starts receiving the gateway's frames, then does what the dialog does on opening.
    void Open();
    // Stops receiving; answers still on their way are dropped.
    void Close();

    bool IsOpen() const { return m_turn.IsOpen(); }
    // True between sending a request and its answer (or its no-answer deadline).
    bool AwaitingReply() const { return IsOpen() && m_conversation->Session().AwaitingAnswer(); }
    const std::string& MacText() const { return m_macText; }

protected:
    ComServerDialogLogic(const V1DialogLink& link, Prompter& prompter, V1DialogForm& form,
                         std::string macText);

    virtual void OnOpened() {}
    // An event of the session other than NoAnswer, which the base answers with the no-answer
    // message (the dialog stays open).
    virtual void OnSessionEvent(const SessionEvent& event) = 0;

    // Call the session's operations with Now(), then Pump(): its frames go out and the events of
    // the call reach OnSessionEvent before Pump returns (after the handler, when called from one).
    // Only while open.
    V1ConfigSession& Session() { return m_conversation->Session(); }
    SessionTime Now() const;
    void Pump();

    PromptAnswer Show(const SessionMessage& message, PromptButtons buttons = PromptButtons::Ok,
                      std::optional<PromptAnswer> defaultAnswer = std::nullopt);
    PromptAnswer Show(const char* text, const char* caption, PromptIcon icon);
    // Shows every message of an event, in order.
    void ShowAll(const SessionEvent& event);
    // Closes the dialog with OK or Cancel.
    void Finish(bool accepted);

    const V1DialogLink& Link() const { return m_link; }
    Prompter& DialogPrompter() const { return m_prompter; }

private:
    void OnEvent(const SessionEvent& event);

    V1DialogLink m_link;
    Prompter& m_prompter;
    V1DialogForm& m_form;
    std::string m_macText;
    std::shared_ptr<V1Conversation> m_conversation;
    V1Conversation::Turn m_turn;
    PromptHandle m_noAnswer{}; // the no-answer message last posted
};

} // namespace quarnel
