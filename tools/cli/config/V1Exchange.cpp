// A v1 gateway configured through the v1 dialogs' logic, as the desktop tool opens them: the
// log-in query, the log-in, then the parameter, password or key dialog. Their forms are played
// here without widgets.
#include "config/core/ChangeFields.h"
#include "CliPrompter.h"
#include "config/core/ChangeQNParamsLogic.h"
#include "config/core/CryptographicKeyLogic.h"
#include "config/core/PasswordDlgLogic.h"
#include "config/core/SendPasswordLogic.h"
#include "config/core/V1DialogHost.h"
#include "config/core/V1Dialogs.h"
#include "config/core/V1Texts.h"
#include "ConfigRun.h"
#include "discovery/core/CQuarnelView.h"
#include "protocol/SecretWipe.h"

namespace quarnel::configrun {
namespace {

// The view's own no-answer time for v1 requests.
constexpr int STEP_MS = CQuarnelView::NO_ANSWER_TIMEOUT_MS;

// What every played form does when its dialog closes.
struct Closing
{
    // None until the played dialog closes; then whether it closed accepted.
    std::optional<bool> result;
    Waiter* waiter = nullptr;
    void Finish(bool accepted)
    {
        result = accepted;
        // waiter must be set before the form is used. Waking it lets the waiting Step re-check its
        // condition.
        waiter->Wake();
    }
};

struct ParamsForm final : ChangeQNParamsForm
{
    // Before change is set (during Open), the shown fields come back unchanged. After that, they
    // come back with the change's fields applied.
    V1ParameterFields ReadFields() const override { return change ? ChangedV1Fields(shown, *change) : shown; }
    void ShowFields(const V1ParameterFields& fields) override { shown = fields; }
    void SetAddressTexts(const std::string&, const std::string&, const std::string&) override {}
    void FocusField(Field) override {}
    void Finish(bool accepted) override { closing.Finish(accepted); }

    V1ParameterFields shown;
    std::optional<GatewayChange> change;
    Closing closing;
};

struct LoginForm final : SendPasswordForm
{
    ~LoginForm() override { SecretWipe(password); }
    std::optional<std::string> ReadPassword() const override { return password; }
    void ClearPassword() override { SecretWipe(password); }
    void Finish(bool accepted) override { closing.Finish(accepted); }

    std::string password;
    Closing closing;
};

struct PasswordForm final : PasswordDlgForm
{
    ~PasswordForm() override
    {
        SecretWipe(current);
        SecretWipe(next);
    }
    // The one new password fills both the new and the repeat field.
    Passwords ReadPasswords() const override { return {current, next, next}; }
    void ClearNewPasswords() override {}
    void Finish(bool accepted) override { closing.Finish(accepted); }

    std::string current;
    std::string next;
    Closing closing;
};

struct KeyForm final : CryptographicKeyForm
{
    ~KeyForm() override { SecretWipe(key); }
    std::optional<std::string> ReadKey() const override { return key; }
    void ShowKey(const std::string& shown) override
    {
        SecretWipe(key);
        // Storing the key and counting it lets Key's Step see that the gateway's key arrived.
        key = shown;
        ++shownCount;
        closing.waiter->Wake();
    }
    void Finish(bool accepted) override { closing.Finish(accepted); }

    std::string key;
    int shownCount = 0;
    Closing closing;
};

// Compares a message text with a UTF-8 C string, the form the dialog texts have.
bool Is(const QString& text, const char* wanted)
{
    return text == QString::fromUtf8(wanted);
}

class V1Exchange final : public V1Dialogs
{
public:
    V1Exchange(RunContext& context, const GatewayRecord& record)
        : m_context(context), m_record(record), m_host(context.view),
          m_capture(context.prompter, [this](const PromptMessage& message) { return OnMessage(message); })
    {
        // m_receiver is the connection's context object, so the connection ends when the exchange
        // is destroyed.
        QObject::connect(&context.view, &CQuarnelView::LoginAnswerReceived, &m_receiver, [this](char letter) {
            m_letter = letter;
            m_waiter.Wake();
        });
    }

    ConfigResult Set(const GatewayChange& change)
    {
        // The log-in query is resent until a letter arrives or a message decides the outcome.
        if (!Step([this] { m_context.view.SendLoginQuery(); }, [this] { return m_letter.has_value(); })) {
            return Ended();
        }
        if (*m_letter == V1_ANSWER_WRONG_PASSWORD) {
            AddMessage(m_result, QString::fromUtf8(v1texts::kWrongPassword));
            return Ended(ConfigOutcome::Refused);
        }
        // A protected gateway needs a log-in first. No code, or a refused one, ends with Refused
        // unless a message already chose the outcome.
        if (*m_letter == V1_ANSWER_PROTECTED) {
            std::optional<std::string> code = AccessCode();
            const bool in = code && LogInWith(*code);
            if (code) {
                SecretWipe(*code);
            }
            if (!in) {
                return Ended(m_outcome.value_or(ConfigOutcome::Refused));
            }
        }
        ParamsForm form;
        form.closing.waiter = &m_waiter;
        // Open runs before change is set, so the form first shows the gateway's own fields.
        ChangeQNParamsLogic logic(m_host, m_context.prompter, form, *this, Input());
        logic.Open();
        // Set after Open, so OnOk reads the shown fields with the change applied. Every retried
        // OnOk reads the same fields.
        form.change = change;
        if (Step([&] { logic.OnOk(); }, [&] { return form.closing.result.has_value(); })) {
            return Ended(*form.closing.result ? ConfigOutcome::Done : ConfigOutcome::Refused);
        }
        return Ended();
    }

    ConfigResult Password(const std::string& next)
    {
        PasswordForm form;
        form.closing.waiter = &m_waiter;
        form.current = CurrentPassword();
        form.next = next;
        PasswordDlgLogic logic(m_host, m_context.prompter, form, m_record.GetMacText());
        logic.Open();
        if (Step([&] { logic.OnOk(); }, [&] { return form.closing.result.has_value(); })) {
            // A closing with no outcome from the messages counts as done.
            return Ended(ConfigOutcome::Done);
        }
        if (m_outcome == ConfigOutcome::Refused && m_lostSends > 0) {
            // Refused after a change went out unanswered: that one may have been the one taken.
            AddMessage(
                m_result,
                QStringLiteral("Et tidligere forsøg blev ikke besvaret; adgangskoden kan være ændret."));
            m_outcome = ConfigOutcome::NoAnswer;
        }
        return Ended();
    }

    ConfigResult Key(KeyAction action, std::string& key)
    {
        // The key dialog needs a log-in with the current password first.
        std::string password = CurrentPassword();
        const bool in = LogInWith(password);
        if (!in) {
            SecretWipe(password);
            return Ended(m_outcome.value_or(ConfigOutcome::Refused));
        }
        KeyForm form;
        form.closing.waiter = &m_waiter;
        CryptographicKeyLogic logic(m_host, m_context.prompter, form, m_record.GetMacText(),
                                    std::move(password));
        // password has been moved into the logic; whatever remains here is wiped.
        SecretWipe(password);
        // Opening reads the gateway's key; opening again asks again.
        const bool read = Step(
            [&] {
                logic.Close();
                logic.Open();
            },
            [&] { return form.shownCount > 0 || form.closing.result.has_value(); });
        // A dialog that closed before showing a key has ended the exchange.
        if (!read || form.closing.result.has_value()) {
            return Ended(m_outcome.value_or(ConfigOutcome::Refused));
        }
        if (action == KeyAction::Generate) {
            logic.OnGenerate();
        } else if (action == KeyAction::Set) {
            // For Set, the caller's key replaces the read one, and OnSave takes it through
            // ReadKey.
            SecretWipe(form.key);
            form.key = key;
        }
        if (action != KeyAction::Show &&
            !Step([&] { logic.OnSave(); }, [&] { return form.closing.result.has_value(); })) {
            return Ended();
        }
        // The caller gets the read key for Show, or the saved one for Generate and Set.
        SecretWipe(key);
        key = form.key;
        return Ended(ConfigOutcome::Done);
    }

private:
    // Sends, and waits for `ended` or a decision; a lost answer sends again, up to the retries.
    bool Step(const std::function<void()>& send, const std::function<bool()>& ended)
    {
        // There are retries + 1 sends in all: with retries 2, tries 0, 1 and 2 each send, and the
        // third timeout gives NoAnswer.
        for (int tries = 0;; ++tries) {
            send();
            if (m_waiter.WaitFor([&] { return m_outcome.has_value() || ended(); }, STEP_MS)) {
                // A decision from a message returns false; ended() alone returns true.
                return !m_outcome;
            }
            // Counts timed-out sends; Password uses it to warn that a change may have been taken.
            ++m_lostSends;
            if (tries >= m_context.retries) {
                AddMessage(m_result, QStringLiteral("Ingen svar fra Gateway"));
                m_outcome = ConfigOutcome::NoAnswer;
                return false;
            }
        }
    }

    // The log-in dialog's logic with the password typed in; true when the gateway accepted it.
    bool LogInWith(const std::string& password)
    {
        LoginForm form;
        form.closing.waiter = &m_waiter;
        form.password = password;
        SendPasswordLogic logic(m_host, m_context.prompter, form, m_record.GetMacText());
        logic.Open();
        const bool answered = Step([&] { logic.OnOk(); }, [&] { return form.closing.result.has_value(); });
        // The logic's copy of the password is taken out and wiped.
        std::string accepted = logic.TakePassword();
        SecretWipe(accepted);
        // An answer is not enough: the dialog must also have closed accepted.
        return answered && form.closing.result.value_or(false);
    }

    // The current password where a v1 dialog always asks for one; none given counts as none set.
    std::string CurrentPassword() const
    {
        std::optional<std::string> code =
            m_context.accessCode ? m_context.accessCode(m_record.m_mac) : std::nullopt;
        return code ? std::move(*code) : std::string();
    }

    // The password a protected gateway asks for.
    std::optional<std::string> AccessCode()
    {
        return AskAccessCode(m_context, m_record.m_mac, m_result);
    }

    ChangeQNParamsInput Input() const
    {
        const std::optional<AdapterInfo> adapter = m_context.view.GetChosenAdapter();
        return ChangeQNParamsInputFor(m_record, adapter ? adapter->netmask : std::string(),
                                      adapter ? adapter->gateway : std::string());
    }

    ConfigResult Ended(std::optional<ConfigOutcome> outcome = std::nullopt)
    {
        // An outcome decided by a message wins over the one passed in, and with neither the result
        // is NoAnswer. For example, Set passes Refused after a failed log-in, but an earlier
        // Invalid message still gives Invalid.
        m_result.outcome = m_outcome.value_or(outcome.value_or(ConfigOutcome::NoAnswer));
        return m_result;
    }

    PromptAnswer OnMessage(const PromptMessage& message)
    {
        const QString& text = message.text;
        // The view's no-answer message: the step sends again, and says so itself when the
        // retries are spent, so a loss the retry made good leaves no word in the result.
        if (Is(message.caption, NO_ANSWER_CAPTION)) {
            m_waiter.Wake();
            return PromptAnswer::Ok;
        }
        // Every message other than no-answer goes into the result.
        AddMessage(m_result, PromptLine(message));
        // Only the first decision counts; later messages do not change it.
        if (!m_outcome) {
            for (const char* refusal :
                 {v1texts::kWrongPassword, v1texts::kWrongCurrent, v1texts::kKeyWrongPassword}) {
                if (Is(text, refusal)) {
                    m_outcome = ConfigOutcome::Refused;
                }
            }
            if (Is(message.caption, v1texts::kUnexpectedCaption)) {
                m_outcome = ConfigOutcome::Refused;
            }
            for (const char* check :
                 {v1texts::kDescriptionTooLong, v1texts::kPortRange, v1texts::kPasswordTooLong,
                  v1texts::kPasswordCharacters, v1texts::kMismatch, v1texts::kKeyCharacters}) {
                if (Is(text, check)) {
                    m_outcome = ConfigOutcome::Invalid;
                }
            }
        }
        // Wakes the Step so it re-checks m_outcome.
        m_waiter.Wake();
        // The one question is whether to remove the password, which the command asked for.
        return message.buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }

    // V1Dialogs. The parameter dialog opens the log-in when the log-in has lapsed; the next try
    // of the save then goes through.
    std::optional<std::string> LogIn(const std::string&) override
    {
        // The parameter dialog gets back the code it logged in with. A refused code is wiped here.
        std::optional<std::string> code = AccessCode();
        if (code && LogInWith(*code)) {
            return code;
        }
        if (code) {
            SecretWipe(*code);
        }
        return std::nullopt;
    }
    // The password and key dialogs are never opened from within another dialog here.
    bool ChangePassword(const std::string&) override { return false; }
    bool CryptographicKey(const std::string&, const std::string&) override { return false; }

    RunContext& m_context;
    const GatewayRecord& m_record;
    ViewV1DialogHost m_host;
    CliPrompter::Capture m_capture;
    QObject m_receiver;
    Waiter m_waiter;
    // The log-in query's answer letter, set by the view's signal.
    std::optional<char> m_letter;
    ConfigResult m_result;
    // The outcome decided by a dialog message, if any; Step and Ended give it precedence.
    std::optional<ConfigOutcome> m_outcome;
    int m_lostSends = 0;
};

} // namespace

ConfigResult RunV1Set(RunContext& context, const GatewayRecord& record, const GatewayChange& change)
{
    // Each run builds a fresh exchange, so the letter, outcome and lost-send count start empty.
    return V1Exchange(context, record).Set(change);
}

ConfigResult RunV1Password(RunContext& context, const GatewayRecord& record, const std::string& newPassword)
{
    return V1Exchange(context, record).Password(newPassword);
}

ConfigResult RunV1Key(RunContext& context, const GatewayRecord& record, KeyAction action, std::string& key)
{
    return V1Exchange(context, record).Key(action, key);
}

} // namespace quarnel::configrun
