/*
 * Sends prompter messages to standard error, or to a handler installed by a scoped Capture. The
 * destructor puts back whichever handler was there before, so captures nest.
 */
#include "CliPrompter.h"

#include "device/WireText.h"
#include "host/ConsoleText.h"

namespace quarnel {

QString PromptLine(const PromptMessage& message)
{
    const QString text = UnixLineBreaks(message.text);
    return message.caption.isEmpty() ? text : message.caption + QStringLiteral(": ") + text;
}

PromptAnswer CliPrompter::Show(const PromptMessage& message)
{
    if (m_handler) {
        return m_handler(message);
    }
    PrintText(stderr, PromptLine(message) + QLatin1Char('\n'));
    ++shown;
    return PromptAnswer::Ok;
}

// The old handler is moved out before the new one goes in, so nested guards unwind in reverse
// order.
CliPrompter::Capture::Capture(CliPrompter& prompter, Handler handler)
    : m_prompter(prompter), m_previous(std::move(prompter.m_handler))
{
    m_prompter.m_handler = std::move(handler);
}

CliPrompter::Capture::~Capture()
{
    m_prompter.m_handler = std::move(m_previous);
}

} // namespace quarnel
