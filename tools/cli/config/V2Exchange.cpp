// A v2 gateway configured through the v2 parameter dialog's logic: the forms and sub-dialogs the
// logic talks to are played here without widgets, from the change asked for.
#include "config/core/ChangeFields.h"
#include "CliPrompter.h"
#include "config/core/ParamsSetupVer2Dialogs.h"
#include "config/core/ParamsSetupVer2Form.h"
#include "config/core/ParamsSetupVer2Logic.h"
#include "config/core/ParamsVer2Texts.h"
#include "ConfigRun.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/DialogFrameSink.h"
#include "protocol/SecretWipe.h"

#include <map>

namespace quarnel::configrun {
namespace {

// How long one step may take before it counts as lost: the logic's own reply time, twice, since
// any foreign datagram stops the logic's timer.
constexpr int STEP_MS = 2 * ParamsSetupVer2Logic::REPLY_TIMEOUT_MS;

class V2Exchange final : public ParamsSetupVer2Form, public ParamsSetupVer2Dialogs, public DialogFrameSink
{
public:
    V2Exchange(RunContext& context, GatewayRecordV2& record)
        : m_context(context), m_record(record), m_previousSink(context.view.ActiveDialogWindow()),
          m_capture(context.prompter, [this](const PromptMessage& message) { return OnMessage(message); })
    {
        m_replyTimer.callOnTimeout([this] { m_logic->OnReplyTimerExpired(); });
        m_logic = std::make_unique<ParamsSetupVer2Logic>(record, *this, Environment());
        m_context.view.SetActiveDialogWindow(this);
    }

    ~V2Exchange() override
    {
        m_logic.reset();
        m_context.view.SetActiveDialogWindow(m_previousSink);
        SecretWipe(m_newPassword);
    }

    ConfigResult Set(const GatewayChange& change)
    {
        if (!Open()) {
            return Ended();
        }
        m_change = change;
        while (true) {
            m_lost = false;
            // OK re-reads the same fields each time and asks a fresh session before the set, so
            // a resent set carries the same data under a new session value.
            m_logic->OnOk();
            if (m_outcome) {
                return Ended();
            }
            m_waiter.WaitFor([this] { return m_outcome || m_lost; }, STEP_MS);
            if (m_outcome) {
                return Ended();
            }
            if (!MayResend()) {
                return NoAnswer();
            }
        }
    }

    ConfigResult ChangePassword(const std::string& newPassword)
    {
        if (!Open()) {
            return Ended();
        }
        m_newPassword = newPassword;
        while (true) {
            m_logic->OnChangePassword();
            // The change is two secure frames (keys cleared, then the password), each acknowledged.
            if (m_waiter.WaitFor([this] { return m_outcome || m_logic->State() == ExchangeState::Idle; },
                                 STEP_MS)) {
                if (!m_outcome) {
                    m_outcome = ConfigOutcome::Done;
                }
                return Ended();
            }
            if (m_logic->State() == ExchangeState::PasswordSent) {
                // The password may have been set with only its acknowledgement lost; sent again
                // under the old password it would be refused, so the run ends here.
                AddMessage(m_result,
                           QStringLiteral("Den nye adgangskode blev sendt, men gatewayen bekræftede den "
                                          "ikke; den kan være ændret."));
                return NoAnswer();
            }
            if (!MayResend()) {
                return NoAnswer();
            }
        }
    }

private:
    // Each request the gateway leaves unanswered may be sent again up to the retries, counted
    // apart: the session request on opening, the one before a save, the parameter set (sent when
    // the save's session came back), the password change's frames. Where the logic stands tells
    // which one went unanswered.
    bool MayResend()
    {
        return m_resends[m_logic->State()]++ < m_context.retries;
    }

    ParamsSetupVer2Environment Environment()
    {
        ParamsSetupVer2Environment environment = ParamsSetupVer2EnvironmentFromView(m_context.view, &m_record);
        environment.prompter = &m_context.prompter;
        environment.dialogs = this;
        return environment;
    }

    // The session and, for a protected gateway, the access code; true once the fields are filled.
    bool Open()
    {
        m_lost = false;
        m_logic->Open();
        // Opening starts no timer of the logic's own (the dialog shows empty fields meanwhile);
        // this one makes a lost reply count after the logic's reply time, as in the later steps.
        StartReplyTimer(std::chrono::milliseconds(ParamsSetupVer2Logic::REPLY_TIMEOUT_MS));
        while (true) {
            m_waiter.WaitFor([this] { return m_outcome || m_logic->Filled() || m_lost; }, STEP_MS);
            if (m_outcome || m_logic->Filled()) {
                return !m_outcome;
            }
            if (!MayResend()) {
                NoAnswer();
                return false;
            }
            // Until the fields are filled, OK asks for the session again.
            m_lost = false;
            m_logic->OnOk();
        }
    }

    ConfigResult NoAnswer()
    {
        AddMessage(m_result, QString::fromUtf8(texts::kNoReply));
        m_outcome = ConfigOutcome::NoAnswer;
        return Ended();
    }

    ConfigResult Ended()
    {
        m_result.outcome = m_outcome.value_or(ConfigOutcome::NoAnswer);
        return m_result;
    }

    PromptAnswer OnMessage(const PromptMessage& message)
    {
        const QString text = message.text;
        if (text == QString::fromUtf8(texts::kNoReply)) {
            m_lost = true; // said in the result only when the retries are spent
        } else {
            AddMessage(m_result, PromptLine(message));
            const char* refusals[] = {texts::kSaveRefused, texts::kWrongCode, texts::kPasswordRefused,
                                      texts::kKeyResetRefused};
            for (const char* refusal : refusals) {
                if (text == QString::fromUtf8(refusal) && !m_outcome) {
                    m_outcome = ConfigOutcome::Refused;
                }
            }
            // The save checks: the change was checked before, so this is the logic's last word.
            if (IsSaveCheck(text) && !m_outcome) {
                m_outcome = ConfigOutcome::Invalid;
            }
        }
        m_waiter.Wake();
        return PromptAnswer::Ok;
    }

    static bool IsSaveCheck(const QString& text)
    {
        for (const char* check :
             {texts::kTooLong, texts::kFixedNeedsFixedDns, texts::kDomainStart, texts::kDomainChars,
              texts::kHostnameChars, texts::kPortRange, texts::kHostnameTooLong}) {
            if (text == QString::fromUtf8(check)) {
                return true;
            }
        }
        return false;
    }

    // ParamsSetupVer2Form
    ParamsVer2Fields ReadFields() const override
    {
        return m_change ? ChangedV2Fields(m_shown, *m_change) : m_shown;
    }
    void ShowFields(const ParamsVer2Fields& fields) override
    {
        m_shown = fields;
        m_waiter.Wake();
    }
    void SetHostnameHint(const std::string&) override {}
    void SetAddressTexts(const AddressTexts&) override {}
    void SetDnsTexts(const std::string&, const std::string&) override {}
    void Finish(bool accepted) override
    {
        if (!m_outcome) {
            m_outcome = accepted ? ConfigOutcome::Done : ConfigOutcome::Refused;
        }
        m_waiter.Wake();
    }
    void StartReplyTimer(std::chrono::milliseconds period) override { m_replyTimer.start(period); }
    void StopReplyTimer() override { m_replyTimer.stop(); }

    // ParamsSetupVer2Dialogs. A wrong access code is asked for once only: the logic asks again,
    // and no answer then ends the run as refused.
    std::optional<std::string> EnterAccessCode() override
    {
        if (m_codeAsked) {
            return std::nullopt;
        }
        m_codeAsked = true;
        return AskAccessCode(m_context, m_record.m_mac, m_result);
    }
    std::optional<std::string> ChangePassword() override { return m_newPassword; }

    // DialogFrameSink
    void OnV2Frame(const uint8_t* data, size_t count) override
    {
        m_logic->OnV2Frame(data, count);
        m_waiter.Wake();
    }
    void OnV1Frame(const QByteArray&) override { m_logic->OnOtherDatagram(); }
    QObject* FrameSinkContext() override { return &m_sinkContext; }

    RunContext& m_context;
    GatewayRecordV2& m_record;
    DialogFrameSink* m_previousSink;
    CliPrompter::Capture m_capture;
    QObject m_sinkContext;
    QTimer m_replyTimer;
    Waiter m_waiter;
    std::unique_ptr<ParamsSetupVer2Logic> m_logic;
    ParamsVer2Fields m_shown;
    std::optional<GatewayChange> m_change;
    std::string m_newPassword;
    ConfigResult m_result;
    std::optional<ConfigOutcome> m_outcome;
    std::map<ExchangeState, int> m_resends;
    bool m_lost = false;
    bool m_codeAsked = false;
};

} // namespace

ConfigResult RunV2Set(RunContext& context, GatewayRecordV2& record, const GatewayChange& change)
{
    V2Exchange exchange(context, record);
    return exchange.Set(change);
}

ConfigResult RunV2Password(RunContext& context, GatewayRecordV2& record, const std::string& newPassword)
{
    V2Exchange exchange(context, record);
    return exchange.ChangePassword(newPassword);
}

} // namespace quarnel::configrun
