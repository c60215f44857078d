// A v2 gateway configured by the same session the desktop dialog runs, over the CLI's view: the
// change typed over the gateway's fields, the outcome from the session's events.
#include "CliPrompter.h"
#include "config/core/ChangeFields.h"
#include "config/core/SessionDriver.h"
#include "config/core/V2ConfigSession.h"
#include "ConfigRun.h"
#include "discovery/core/CQuarnelView.h"
#include "protocol/SecretWipe.h"

namespace quarnel::configrun {
namespace {

// The session ends every step by itself (each request has its deadline); this only bounds a
// step that waits on something the session does not time, such as the access code's input.
constexpr int STEP_LIMIT_MS = 10 * 60 * 1000;

// The reply time of each request, as the desktop's.
constexpr int REPLY_TIMEOUT_MS = 800;

// One configuration of one gateway: opens the session, then saves or changes the password.
class V2Run final
{
public:
    V2Run(RunContext& context, GatewayRecordV2& record)
        : m_context(context), m_session(record, context.view.Protocol().Context(),
                                        RetryPolicy{context.retries, REPLY_TIMEOUT_MS}),
          m_driver(context.view, m_session, [this](const SessionEvent& event) { OnEvent(event); })
    {}

    ConfigResult Set(const GatewayChange& change)
    {
        if (Open()) {
            m_session.Save(ChangedV2Fields(m_session.Fields(), change), m_driver.Now());
            Finish();
        }
        return Result();
    }

    ConfigResult ChangePassword(std::string newPassword)
    {
        if (Open()) {
            m_session.ChangePassword(std::move(newPassword), m_driver.Now());
            Finish();
        }
        SecretWipe(newPassword);
        return Result();
    }

private:
    // The session, and the access code of a protected gateway; true once the fields are loaded.
    bool Open()
    {
        m_session.Open(m_driver.Now());
        m_driver.Pump();
        m_waiter.WaitFor([this] { return m_session.Loaded() || m_outcome; }, STEP_LIMIT_MS);
        return m_session.Loaded() && !m_outcome;
    }

    void Finish()
    {
        m_driver.Pump();
        m_waiter.WaitFor([this] { return m_outcome.has_value(); }, STEP_LIMIT_MS);
    }

    void OnEvent(const SessionEvent& event)
    {
        switch (event.kind) {
        case SessionEventKind::AccessCodeNeeded:
            AnswerAccessCode();
            break;
        case SessionEventKind::Done:
        case SessionEventKind::Refused:
        case SessionEventKind::Invalid:
        case SessionEventKind::NoAnswer:
            End(OutcomeOf(event.kind), event);
            break;
        default:
            NoteEvent(m_result, event);
            break;
        }
        m_waiter.Wake();
    }

    // Asked once: a wrong code is not asked again, and the run ends refused.
    void AnswerAccessCode()
    {
        std::optional<std::string> code;
        if (!m_codeAsked) {
            m_codeAsked = true;
            code = AskAccessCode(m_context, m_session.Mac(), m_result);
        }
        m_session.AnswerAccessCode(std::move(code));
        m_driver.Pump();
    }

    void End(ConfigOutcome outcome, const SessionEvent& event)
    {
        NoteEvent(m_result, event);
        if (!m_outcome) {
            m_outcome = outcome;
        }
    }

    ConfigResult Result()
    {
        ConfigResult result = m_result;
        result.outcome = m_outcome.value_or(ConfigOutcome::NoAnswer);
        return result;
    }

    RunContext& m_context;
    V2ConfigSession m_session;
    SessionDriver m_driver;
    Waiter m_waiter;
    ConfigResult m_result;
    std::optional<ConfigOutcome> m_outcome;
    bool m_codeAsked = false;
};

} // namespace

ConfigResult RunV2Set(RunContext& context, GatewayRecordV2& record, const GatewayChange& change)
{
    V2Run run(context, record);
    return run.Set(change);
}

ConfigResult RunV2Password(RunContext& context, GatewayRecordV2& record, const std::string& newPassword)
{
    V2Run run(context, record);
    return run.ChangePassword(newPassword);
}

} // namespace quarnel::configrun
