#pragma once

// The pieces the configurator's exchanges share: waiting in a local event loop, and the messages
// of one run. Internal to quarnel_cli_config.
#include "GatewayConfigurator.h"
#include "config/core/ConfigSession.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace quarnel {

class GatewayRecordV2;

namespace configrun {

// Runs the event loop until a condition holds or the time is up. Whatever may make the condition
// true calls Wake, so it is looked at again at once.
class Waiter
{
public:
    bool WaitFor(const std::function<bool()>& done, int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            const qint64 left = milliseconds - clock.elapsed();
            if (left <= 0) {
                return false;
            }
            QEventLoop loop;
            m_loop = &loop;
            QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
            loop.exec();
            m_loop = nullptr;
        }
        return true;
    }
    void Wake()
    {
        if (m_loop != nullptr) {
            m_loop->quit();
        }
    }

private:
    QEventLoop* m_loop = nullptr;
};

struct RunContext
{
    CQuarnelView& view;
    CliPrompter& prompter;
    const AccessCodeSource& accessCode;
    int retries = DEFAULT_RETRIES;
};

// A message once, however often a retry brings it again.
inline void AddMessage(ConfigResult& result, const QString& text)
{
    if (!text.isEmpty() && !result.messages.contains(text)) {
        result.messages << text;
    }
}

// The one mapping from a session's events to a run's result, v1 and v2 alike: the outcome of an
// event that ends the run, and what an event says, as the result's lines.
ConfigOutcome OutcomeOf(SessionEventKind kind);
void NoteEvent(ConfigResult& result, const SessionEvent& event);

// The access code a protected gateway asks for; when there is none to give, the result says so.
inline std::optional<std::string> AskAccessCode(const RunContext& context, const MacAddress& mac,
                                                ConfigResult& result)
{
    std::optional<std::string> code = context.accessCode ? context.accessCode(mac) : std::nullopt;
    if (!code) {
        AddMessage(result, QStringLiteral("Gatewayen har en adgangskode, og der blev ikke givet nogen."));
    }
    return code;
}

ConfigResult RunV2Set(RunContext& context, GatewayRecordV2& record, const GatewayChange& change);
ConfigResult RunV2Password(RunContext& context, GatewayRecordV2& record, const std::string& newPassword);
// The v1 runs, over the v1 session addressed to the record's MAC.
ConfigResult RunV1Set(RunContext& context, const GatewayRecord& record, const GatewayChange& change);
ConfigResult RunV1Password(RunContext& context, const GatewayRecord& record, const std::string& newPassword);
ConfigResult RunV1Key(RunContext& context, const GatewayRecord& record, KeyAction action, std::string& key);

} // namespace configrun
} // namespace quarnel
