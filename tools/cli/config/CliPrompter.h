#pragma once

#include "discovery/core/Prompter.h"

#include <functional>

namespace quarnel {

// The message boxes of the view and of the dialog logic in quarnel-cli. They go to standard error,
// except while a configuration runs: then its driver takes each one (the message is part of the
// result, and what it says decides what comes next).
class CliPrompter final : public Prompter
{
public:
    using Handler = std::function<PromptAnswer(const PromptMessage&)>;

    PromptAnswer Show(const PromptMessage& message) override;
    // Installs a handler until the returned guard's scope ends; the one before comes back then.
    class Capture
    {
    public:
        Capture(CliPrompter& prompter, Handler handler);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

    private:
        CliPrompter& m_prompter;
        Handler m_previous;
    };

    // Messages printed (not those a handler took).
    int shown = 0;

private:
    Handler m_handler;
};

// The message as one line of text: caption, then text, line breaks as LF.
QString PromptLine(const PromptMessage& message);

} // namespace quarnel
