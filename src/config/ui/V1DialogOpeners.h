#pragma once

#include "config/core/V1Conversation.h"
#include "discovery/ui/ConfigDialogHooks.h"

#include <functional>
#include <memory>
#include <QString>

class QWidget;

namespace quarnel {

class ConfigurationLink;
struct V1ParameterDialogInput;

// What the view's edit action opens for a first-generation gateway, with message boxes over each
// dialog: one log-in and change with one gateway, one session from the question whether it wants
// a password until its parameter dialog closes. The question, the log-in, the parameter dialog and
// the dialogs stacked over it each take their turn in it.
class V1Configuration
{
public:
    explicit V1Configuration(ConfigurationLink& view);
    ~V1Configuration();
    V1Configuration(const V1Configuration&) = delete;
    V1Configuration& operator=(const V1Configuration&) = delete;

    // Starts a log-in and change with the gateway (ending one still running) and asks whether it
    // wants a password; `answered` is called once, from the event loop, with the answer. The
    // log-in and change ends when `answered` returns, unless the dialogs it opened end it before.
    void Ask(const MacAddress& mac, std::function<void(V1Access)> answered);
    // The log-in dialog: true when the gateway let the user in.
    bool OpenLogin(QWidget* parent, const QString& macText);
    // The parameter dialog: true when it closed with OK. The log-in and change ends with it, so
    // the search the caller starts next gets the gateway's answers.
    bool OpenParameters(QWidget* parent, const V1ParameterDialogInput& input);

private:
    // The running log-in and change for this gateway, or none.
    std::shared_ptr<V1Conversation> ConversationFor(const std::string& macText) const;

    ConfigurationLink& m_view;
    std::shared_ptr<bool> m_alive;
    std::shared_ptr<V1Conversation> m_conversation;
    V1Conversation::Turn m_question; // ends before the conversation it is a turn in
};

} // namespace quarnel
