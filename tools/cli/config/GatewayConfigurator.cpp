#include "GatewayConfigurator.h"

#include "CliPrompter.h"
#include "config/core/ChangeFields.h"
#include "ConfigRun.h"
#include "device/GatewayRecordV2.h"
#include "device/V1Messages.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayConflicts.h"
#include "discovery/core/GatewayListPort.h"
#include "texts/SessionTexts.h"

#include <algorithm>
#include <map>
#include <QCoreApplication>

namespace quarnel {

// Every search empties the view's table first, so the records are taken over just before that and
// once more when asked, merged by MAC address. Nothing is ever selected: exchanges address their
// gateway by its MAC.
class GatewayConfigurator::SearchList final : public GatewayListPort
{
public:
    explicit SearchList(const CQuarnelView& view) : m_view(view) {}

    void ClearRows() override { TakeOver(); }
    void RebuildList() override {}
    std::optional<GatewayKey> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString&) override {}

    void TakeOver()
    {
        for (const auto& [key, record] : m_view.Devices()) {
            m_merged[record->m_mac] = record->Clone();
            if (const QStringList names = m_view.DisagreeingAdapterNames(key, true); !names.isEmpty()) {
                m_disagreeing[record->m_mac] = names;
            }
        }
    }
    // The adapters on which `mac` answered with different values in any search of this run.
    QStringList Disagreeing(const MacAddress& mac)
    {
        TakeOver();
        const auto found = m_disagreeing.find(mac);
        return found != m_disagreeing.end() ? found->second : QStringList();
    }
    std::vector<std::unique_ptr<GatewayRecord>> Take()
    {
        TakeOver();
        std::vector<std::unique_ptr<GatewayRecord>> records;
        for (auto& entry : m_merged) {
            records.push_back(std::move(entry.second));
        }
        m_merged.clear();
        return records;
    }

private:
    const CQuarnelView& m_view;
    std::map<MacAddress, std::unique_ptr<GatewayRecord>> m_merged;
    std::map<MacAddress, QStringList> m_disagreeing;
};

namespace {

constexpr int VERIFY_WAIT_MS = 1000;
constexpr int OTHER_ADAPTERS_WAIT_MS = 200;

// Waits `milliseconds` with the event loop running, so replies are read meanwhile.
void Pass(int milliseconds)
{
    configrun::Waiter waiter;
    waiter.WaitFor([] { return false; }, milliseconds);
}

} // namespace

GatewayConfigurator::GatewayConfigurator(CQuarnelView& view, CliPrompter& prompter)
    : m_view(view), m_prompter(prompter), m_list(std::make_unique<SearchList>(view))
{
    m_view.SetGatewayList(m_list.get());
}

GatewayConfigurator::~GatewayConfigurator()
{
    m_view.SetGatewayList(nullptr);
}

std::vector<std::unique_ptr<GatewayRecord>> GatewayConfigurator::Search(int waitMs, int repeat)
{
    // The view's own no-answer warning after a search says nothing the caller does not see.
    CliPrompter::Capture quiet(m_prompter, [](const PromptMessage&) { return PromptAnswer::Ok; });
    m_list->Take();
    for (int search = 0; search < std::max(repeat, 1); ++search) {
        if (search > 0) {
            Pass(REPEAT_INTERVAL_MS);
        }
        m_view.StartSearch();
    }
    Pass(waitMs);
    return m_list->Take();
}

std::unique_ptr<GatewayRecord> GatewayConfigurator::Find(const MacAddress& mac, int waitMs, int repeat)
{
    CliPrompter::Capture quiet(m_prompter, [](const PromptMessage&) { return PromptAnswer::Ok; });
    const auto answered = [this, &mac]() -> const GatewayRecord* {
        const auto found = m_view.Devices().find(KeyOf(mac));
        return found != m_view.Devices().end() ? found->second.get() : nullptr;
    };
    const int searches = std::max(repeat, 1);
    for (int search = 0; search < searches; ++search) {
        m_view.StartSearch();
        configrun::Waiter waiter;
        QTimer poll; // replies are stored by the view's dispatch, which tells no one
        poll.callOnTimeout([&waiter] { waiter.Wake(); });
        poll.start(20);
        const int share = waitMs / searches + (search == searches - 1 ? waitMs % searches : 0);
        if (waiter.WaitFor([&] { return answered() != nullptr; }, share)) {
            // Another adapter's answer to the same search comes a moment later; a device there that
            // claims the same MAC address must be seen before anything is sent.
            if (m_view.Adapters().size() > 1) {
                Pass(OTHER_ADAPTERS_WAIT_MS);
            }
            return answered()->Clone();
        }
    }
    return nullptr;
}

std::vector<std::unique_ptr<GatewayRecord>> GatewayConfigurator::SearchFor(const std::set<MacAddress>& wanted,
                                                                           int waitMs)
{
    CliPrompter::Capture quiet(m_prompter, [](const PromptMessage&) { return PromptAnswer::Ok; });
    const auto allAnswered = [this, &wanted]() {
        return std::all_of(wanted.begin(), wanted.end(),
                           [this](const MacAddress& mac) { return m_view.Devices().contains(KeyOf(mac)); });
    };
    m_list->Take();
    m_view.StartSearch();
    configrun::Waiter waiter;
    QTimer poll; // replies are stored by the view's dispatch, which tells no one
    poll.callOnTimeout([&waiter] { waiter.Wake(); });
    poll.start(20);
    if (waiter.WaitFor(allAnswered, waitMs) && m_view.Adapters().size() > 1) {
        Pass(OTHER_ADAPTERS_WAIT_MS); // as Find does
    }
    return m_list->Take();
}

std::optional<ConfigResult> GatewayConfigurator::RefuseDisagreeing(const GatewayRecord& current)
{
    const QStringList adapters = m_list->Disagreeing(current.m_mac);
    if (adapters.isEmpty()) {
        return std::nullopt;
    }
    return ConfigResult{ConfigOutcome::Invalid,
                        {DisagreeingAdaptersText(QString::fromStdString(current.GetMacText()), adapters) +
                         QStringLiteral(" Intet er sendt.")}};
}

ConfigResult GatewayConfigurator::Apply(const GatewayRecord& current, const GatewayChange& change,
                                        const AccessCodeSource& accessCode, const ConfigOptions& options)
{
    ConfigResult result;
    result.messages = ValidateChange(current, change);
    if (!result.messages.isEmpty()) {
        result.outcome = ConfigOutcome::Invalid;
        return result;
    }
    if (std::optional<ConfigResult> refused = RefuseDisagreeing(current)) {
        return *refused;
    }
    if (change.IsEmpty()) {
        result.outcome = ConfigOutcome::Done;
        result.messages << QStringLiteral("Intet at ændre.");
        return result;
    }
    configrun::RunContext context{m_view, m_prompter, accessCode, options.retries};
    std::unique_ptr<GatewayRecord> record = current.Clone();
    if (auto* v2 = dynamic_cast<GatewayRecordV2*>(record.get())) {
        result = configrun::RunV2Set(context, *v2, change);
    } else {
        result = configrun::RunV1Set(context, current, change);
    }
    if (result.outcome != ConfigOutcome::Done || !options.verify) {
        return result;
    }
    // A gateway takes a moment to answer with its new settings.
    Pass(REPEAT_INTERVAL_MS);
    // Ends at the gateway's first answer; the searches and the time are those a plain search
    // with the retries would take when it does not answer.
    const int searches = 1 + options.retries;
    if (const std::unique_ptr<GatewayRecord> now =
            Find(current.m_mac, VERIFY_WAIT_MS + REPEAT_INTERVAL_MS * options.retries, searches)) {
        const QStringList mismatches = Mismatches(*now, change);
        if (!mismatches.isEmpty()) {
            result.outcome = ConfigOutcome::Refused;
            result.messages << QStringLiteral("Kontrollen efter ændringen viser andre værdier:")
                            << mismatches;
        } else {
            result.messages << QStringLiteral("Kontrolleret: gatewayen viser de nye værdier.");
        }
        return result;
    }
    result.outcome = ConfigOutcome::NoAnswer;
    result.messages << QStringLiteral("Gatewayen svarede ikke på søgningen efter ændringen.");
    return result;
}

ConfigResult GatewayConfigurator::ChangePassword(const GatewayRecord& current, const std::string& newPassword,
                                                 const AccessCodeSource& accessCode,
                                                 const ConfigOptions& options)
{
    if (std::optional<ConfigResult> refused = RefuseDisagreeing(current)) {
        return *refused;
    }
    configrun::RunContext context{m_view, m_prompter, accessCode, options.retries};
    std::unique_ptr<GatewayRecord> record = current.Clone();
    if (auto* v2 = dynamic_cast<GatewayRecordV2*>(record.get())) {
        return configrun::RunV2Password(context, *v2, newPassword);
    }
    return configrun::RunV1Password(context, current, newPassword);
}

ConfigResult GatewayConfigurator::HandleKey(const GatewayRecord& current, KeyAction action, std::string& key,
                                            const AccessCodeSource& accessCode, const ConfigOptions& options)
{
    if (current.m_generation != 0) {
        return {ConfigOutcome::Invalid,
                {QStringLiteral("key findes kun på v1-gateways; %1 er en v2-gateway")
                     .arg(QString::fromStdString(current.GetMacText()))}};
    }
    if (action != KeyAction::Show) {
        if (std::optional<ConfigResult> refused = RefuseDisagreeing(current)) {
            return *refused;
        }
    }
    configrun::RunContext context{m_view, m_prompter, accessCode, options.retries};
    return configrun::RunV1Key(context, current, action, key);
}

namespace configrun {

ConfigOutcome OutcomeOf(SessionEventKind kind)
{
    switch (kind) {
    case SessionEventKind::Done:
        return ConfigOutcome::Done;
    case SessionEventKind::Invalid:
        return ConfigOutcome::Invalid;
    case SessionEventKind::NoAnswer:
        return ConfigOutcome::NoAnswer;
    default:
        // Refused, an unexpected answer, or a log-in asked for again right after one.
        return ConfigOutcome::Refused;
    }
}

void NoteEvent(ConfigResult& result, const SessionEvent& event)
{
    const bool noAnswer = event.kind == SessionEventKind::NoAnswer;
    for (const SessionMessage& message : RenderSessionNotes(event)) {
        // A no-answer is said by its text alone; anything else as caption, then text.
        AddMessage(result, noAnswer ? QString::fromStdString(message.text)
                                    : PromptLine({QString::fromStdString(message.text),
                                                  QString::fromStdString(message.caption), message.icon}));
    }
    if (noAnswer) {
        AddMessage(result, QString::fromStdString(RenderSessionNote({SessionReason::NoReply}).text));
    }
}

} // namespace configrun
} // namespace quarnel
