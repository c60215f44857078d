#include "ApplyGateways.h"

#include "ApplyCommand.h"
#include "CliOptions.h"
#include "config/core/ChangeFields.h"
#include "GatewayConfigurator.h"
#include "host/ConsoleText.h"
#include "protocol/SecretWipe.h"
#include "SecretInput.h"

#include <cstdio>

namespace quarnel {

namespace {

// One code for every gateway that wants one: asked on the terminal the first time a gateway asks,
// kept for the others, wiped at the end. Gateways without a password never make it ask.
class SharedAccessCode
{
public:
    SharedAccessCode() = default;
    SharedAccessCode(const SharedAccessCode&) = delete;
    SharedAccessCode& operator=(const SharedAccessCode&) = delete;
    ~SharedAccessCode()
    {
        if (m_code) {
            SecretWipe(*m_code);
        }
    }

    std::optional<std::string> Get()
    {
        if (!m_asked) {
            m_asked = true;
            SecretResult read = PromptSecret(QStringLiteral("Adgangskode til gatewayene i planen: "));
            m_code = std::move(read.secret);
            if (!m_code) {
                PrintText(stderr, QStringLiteral("quarnel-cli: %1; brug --password-file\n").arg(read.error));
            }
        }
        return m_code;
    }

private:
    bool m_asked = false;
    std::optional<std::string> m_code;
};

} // namespace

int RunApplyOverView(CQuarnelView& view, CliPrompter& prompter, const CliOptions& options, const Plan& plan)
{
    const bool fromFile = !options.passwordFile.isEmpty();
    const AccessCodeFile codes = fromFile ? ReadAccessCodeFile(options.passwordFile) : AccessCodeFile{};
    if (!codes.error.isEmpty()) {
        PrintText(stderr, QStringLiteral("quarnel-cli: %1\n").arg(codes.error));
        return static_cast<int>(ConfigOutcome::Invalid);
    }
    SharedAccessCode shared;
    // The executor wipes the copy it gets.
    const AccessCodeSource accessCode = [&](const MacAddress& mac) -> std::optional<std::string> {
        if (!fromFile) {
            return shared.Get();
        }
        const auto code = codes.codes.find(mac);
        return code == codes.codes.end() ? std::nullopt : std::optional<std::string>(code->second);
    };

    GatewayConfigurator configurator(view, prompter);
    // --repeat shapes the first search as it does scan's; --retries searches again for the rows'
    // gateways that did not answer it, as set does for its one gateway.
    const std::vector<std::unique_ptr<GatewayRecord>> found =
        SearchPlannedGateways(plan, options.retries, [&](const std::set<MacAddress>& missing, int round) {
            return round == 0 ? configurator.Search(options.waitMs, options.repeat)
                              : configurator.SearchFor(missing, options.waitMs);
        });
    std::vector<const GatewayRecord*> records;
    records.reserve(found.size());
    for (const auto& record : found) {
        records.push_back(record.get());
    }
    PlanSeams seams;
    // The checks are shared with set; a plan's messages name its columns.
    seams.validate = [](const GatewayRecord& current, const GatewayChange& change) {
        return ValidateChange(current, change, FieldNames::PlanColumns);
    };
    const ConfigOptions config{options.retries, false};
    seams.apply = [&](const GatewayRecord& current, const GatewayChange& change) {
        return configurator.Apply(current, change, accessCode, config);
    };
    return RunApplyCommand(plan, records, seams, options.format, options.dryRun,
                           [](const QString& text) { PrintText(stdout, text); });
}

} // namespace quarnel
