#pragma once

#include "discovery/ui/ConfigDialogHooks.h"

#include <functional>
#include <memory>
#include <QString>

class QWidget;

namespace quarnel {

class ConfigurationLink;
struct V1ParameterDialogInput;

// What the view's edit action opens for a first-generation gateway, with message boxes over each
// dialog. The log-in dialog: true when the gateway let the user in. The parameter dialog: true when
// it closed with OK (the caller searches again either way).
bool OpenV1Login(QWidget* parent, ConfigurationLink& view, const QString& macText);
bool OpenV1Parameters(QWidget* parent, ConfigurationLink& view, const V1ParameterDialogInput& input);

// The question a v1 gateway is asked before its dialogs open: does it want a password? One at a
// time: asking again replaces a question still waiting for its answer.
class V1AccessQuestion
{
public:
    explicit V1AccessQuestion(ConfigurationLink& view);
    ~V1AccessQuestion();
    V1AccessQuestion(const V1AccessQuestion&) = delete;
    V1AccessQuestion& operator=(const V1AccessQuestion&) = delete;

    // Sends the question; `answered` is called once, from the event loop, after the question has
    // stopped receiving (so the list takes replies again while the dialogs it leads to are open).
    void Ask(const MacAddress& mac, std::function<void(V1Access)> answered);

private:
    struct Running;

    ConfigurationLink& m_view;
    std::unique_ptr<Running> m_running;
};

} // namespace quarnel
