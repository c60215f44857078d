// A v1 gateway configured through the v1 session, as the desktop's dialogs drive it: the log-in
// query, the log-in when the gateway wants it, then the parameter set, the password change or the
// key. Each step waits for the session's event; the outcome comes from the event's kind alone.
#include "CliPrompter.h"
#include "config/core/ChangeFields.h"
#include "config/core/SessionDriver.h"
#include "config/core/V1ConfigSession.h"
#include "config/core/V1Secrets.h"
#include "ConfigRun.h"
#include "discovery/core/CQuarnelView.h"
#include "protocol/SecretWipe.h"

#include <deque>

namespace quarnel::configrun {
namespace {

class V1Run
{
public:
    V1Run(RunContext& context, const GatewayRecord& record)
        : m_context(context), m_record(record),
          m_session(record.m_mac, RetryPolicy{context.retries, CQuarnelView::NO_ANSWER_TIMEOUT_MS}),
          m_driver(context.view, m_session,
                   [this](const SessionEvent& event) {
                       m_events.push_back(event);
                       m_waiter.Wake();
                   }),
          // The view's own messages say nothing the result does not.
          m_quiet(context.prompter, [](const PromptMessage&) { return PromptAnswer::Ok; })
    {}

    ConfigResult Set(const GatewayChange& change)
    {
        if (!HasAccess()) {
            return Ended();
        }
        const V1ParameterFields fields = V1FieldsWithChange(m_record, change);
        SessionEvent saved = Step([&](SessionTime now) { m_session.SetParameters(fields, now); });
        if (saved.kind == SessionEventKind::PasswordNeeded) {
            // The log-in lapsed since the query: log in again, then the same fields once more.
            if (!LogInWithAccessCode()) {
                return Ended();
            }
            saved = Step([&](SessionTime now) { m_session.SetParameters(fields, now); });
        }
        return Ended(saved);
    }

    ConfigResult Password(const std::string& next)
    {
        std::string current = CurrentPassword();
        SessionEvent changed = Step([&](SessionTime now) {
            m_session.ChangePassword({current, next, next}, now);
        });
        SecretWipe(current);
        if (changed.kind == SessionEventKind::ConfirmationNeeded) {
            // The command asked for the removal.
            changed = Step([&](SessionTime now) { m_session.Confirm(true, now); });
        }
        return Ended(changed);
    }

    ConfigResult Key(KeyAction action, std::string& key)
    {
        std::string password = CurrentPassword();
        if (!LogInWith(password)) {
            SecretWipe(password);
            return Ended();
        }
        const SessionEvent read = Step([&](SessionTime now) { m_session.FetchKey(password, now); });
        if (read.kind != SessionEventKind::KeyRead) {
            SecretWipe(password);
            return Ended(read);
        }
        std::string shown = m_session.TakeKey();
        if (action != KeyAction::Show) {
            SecretWipe(shown);
            shown = action == KeyAction::Generate ? GenerateV1Key() : key;
            const SessionEvent saved =
                Step([&](SessionTime now) { m_session.SaveKey(password, shown, now); });
            if (saved.kind != SessionEventKind::Done) {
                SecretWipe(password);
                SecretWipe(shown);
                return Ended(saved);
            }
        }
        SecretWipe(password);
        SecretWipe(key);
        key = std::move(shown);
        return Ended(SessionEvent{SessionEventKind::Done, {}, std::nullopt});
    }

private:
    // Calls into the session and waits for the event that ends the step. The session's own
    // deadline and resends decide how long; the wait's limit only guards against a lost timer.
    SessionEvent Step(const std::function<void(SessionTime)>& start)
    {
        m_events.clear();
        start(m_driver.Now());
        m_driver.Pump();
        // An answer to an early copy may wait for the later copies' answers: up to the last
        // copy's send time, plus the round trip, plus a reply time.
        const int limit = (2 * m_context.retries + 3) * CQuarnelView::NO_ANSWER_TIMEOUT_MS;
        if (!m_waiter.WaitFor([this] { return !m_events.empty(); }, limit)) {
            return Note(SessionEvent{SessionEventKind::NoAnswer, {}, std::nullopt});
        }
        SessionEvent event = std::move(m_events.front());
        m_events.pop_front();
        return Note(std::move(event));
    }

    // Keeps what an event says for the result.
    const SessionEvent& Note(SessionEvent event)
    {
        NoteEvent(m_result, event);
        m_last = std::move(event);
        return m_last;
    }

    // The log-in query, and the log-in when the gateway wants one.
    bool HasAccess()
    {
        const SessionEvent access = Step([this](SessionTime now) { m_session.QueryLogin(now); });
        if (access.kind == SessionEventKind::PasswordNeeded) {
            return LogInWithAccessCode();
        }
        return access.kind == SessionEventKind::Done;
    }

    bool LogInWithAccessCode()
    {
        std::optional<std::string> code = AskAccessCode(m_context, m_record.m_mac, m_result);
        if (!code) {
            m_last = SessionEvent{SessionEventKind::Refused, {}, std::nullopt};
            return false;
        }
        const bool in = LogInWith(*code);
        SecretWipe(*code);
        return in;
    }

    bool LogInWith(const std::string& password)
    {
        const SessionEvent answer = Step([&](SessionTime now) { m_session.LogIn(password, now); });
        std::string accepted = m_session.TakeAcceptedPassword();
        SecretWipe(accepted);
        return answer.kind == SessionEventKind::Done;
    }

    // The current password where a v1 exchange always needs one; none given counts as none set.
    std::string CurrentPassword() const
    {
        std::optional<std::string> code =
            m_context.accessCode ? m_context.accessCode(m_record.m_mac) : std::nullopt;
        return code ? std::move(*code) : std::string();
    }

    // The result, its outcome from the kind of the last event (or `last`).
    ConfigResult Ended(const std::optional<SessionEvent>& last = std::nullopt)
    {
        m_result.outcome = OutcomeOf(last ? last->kind : m_last.kind);
        return m_result;
    }

    RunContext& m_context;
    const GatewayRecord& m_record;
    V1ConfigSession m_session;
    SessionDriver m_driver;
    CliPrompter::Capture m_quiet;
    Waiter m_waiter;
    std::deque<SessionEvent> m_events;
    SessionEvent m_last{SessionEventKind::NoAnswer, {}, std::nullopt};
    ConfigResult m_result;
};

} // namespace

ConfigResult RunV1Set(RunContext& context, const GatewayRecord& record, const GatewayChange& change)
{
    return V1Run(context, record).Set(change);
}

ConfigResult RunV1Password(RunContext& context, const GatewayRecord& record, const std::string& newPassword)
{
    return V1Run(context, record).Password(newPassword);
}

ConfigResult RunV1Key(RunContext& context, const GatewayRecord& record, KeyAction action, std::string& key)
{
    return V1Run(context, record).Key(action, key);
}

} // namespace quarnel::configrun
