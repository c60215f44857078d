#include "CliPrompter.h"

#include "device/WireText.h"

#include <cstdio>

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
    const QByteArray bytes = (PromptLine(message) + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    ++shown;
    return PromptAnswer::Ok;
}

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
