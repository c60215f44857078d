// quarnel-cli: the search of the desktop tool without a screen. Lists the adapters, or searches
// through one and prints every gateway that answered with the gateway list's column texts, or
// configures one gateway with the desktop tool's dialog logic.
#include "CliOptions.h"
#include "CliPrompter.h"
#include "config/core/GatewayChange.h"
#include "ConfigCommand.h"
#include "device/net/BroadcastSender.h"
#include "device/net/CQNReceiveSocket.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayConflicts.h"
#include "discovery/core/GatewayListPort.h"
#include "discovery/core/Prompter.h"
#include "FirewallCommand.h"
#include "host/ConsoleText.h"
#include "host/NetworkChanges.h"
#include "host/SystemFirewall.h"
#include "host/SystemNetworkInformation.h"
#include "plan/ApplyCommand.h"
#include "plan/ApplyGateways.h"
#include "report/ScanReport.h"
#include "ScanWatch.h"

#include <cstdio>
#include <map>
#include <memory>
#include <QCoreApplication>
#include <QTimer>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace quarnel;

namespace {

constexpr int EXIT_FOUND = 0;
constexpr int EXIT_NONE_ANSWERED = 1;
constexpr int EXIT_USAGE = 2;

int Fail(const QString& message)
{
    PrintText(stderr, QStringLiteral("quarnel-cli: %1\n").arg(message));
    return EXIT_USAGE;
}

// There are no rows to show or select: the gateways are printed at the end. Every search empties
// the view's table first, so with several searches the records are taken over just before that
// and once more at the end, merged by MAC address: a later reply replaces an earlier one. Like the
// desktop list, only the chosen adapter's gateways are taken, unless every adapter's are asked for.
class CollectedGateways final : public GatewayListPort
{
public:
    struct Gateway
    {
        std::unique_ptr<GatewayRecord> record;
        std::string adapter; // the name of the adapter it answered on
    };

    explicit CollectedGateways(const CQuarnelView& view) : m_view(view) {}

    void ClearRows() override { TakeOver(); }
    void RebuildList() override {}
    std::optional<GatewayKey> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString&) override {}

    void SetEveryAdapter(bool every) { m_everyAdapter = every; }

    void TakeOver()
    {
        for (const auto& [key, record] : m_view.Devices()) {
            if (!m_everyAdapter && !m_view.IsOnChosenAdapter(key)) {
                m_elsewhere.insert(record->m_mac);
                continue;
            }
            // The record is what this adapter heard: the label and the values go together.
            const auto adapter = m_view.Adapters().find(m_view.AnswerAdapter(key).value_or(-1));
            m_merged[key] = {record->Clone(), adapter != m_view.Adapters().end() ? adapter->second.name : ""};
            if (const QStringList names = m_view.DisagreeingAdapterNames(key, true); !names.isEmpty()) {
                m_disagreeing[key] = AdapterNamesText(names);
            }
        }
    }

    // In the order of the view's table (by MAC address).
    const std::map<GatewayKey, Gateway>& Gateways() const { return m_merged; }
    // MAC addresses that answered with different values on different adapters, with the names
    // of those adapters.
    const std::map<GatewayKey, QString>& Disagreeing() const { return m_disagreeing; }
    // Gateways that answered only on other adapters than the chosen one.
    size_t ElsewhereCount() const
    {
        size_t count = 0;
        for (const MacAddress& mac : m_elsewhere) {
            count += m_merged.contains(KeyOf(mac)) ? 0 : 1;
        }
        return count;
    }

private:
    const CQuarnelView& m_view;
    bool m_everyAdapter = false;
    std::map<GatewayKey, Gateway> m_merged;
    std::map<GatewayKey, QString> m_disagreeing;
    std::set<MacAddress> m_elsewhere;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quarnel-cli"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (IsConfigCommand(arguments) &&
        (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")))) {
        PrintText(stdout, CliUsage(arguments.front()));
        return EXIT_FOUND;
    }
    const bool configure = IsConfigCommand(arguments);
    const ConfigCommandParse configParsed =
        configure ? ParseConfigArguments(arguments) : ConfigCommandParse{};
    // A configuration command shares the adapter choice with scan; its own options are read apart.
    const CliParseResult parsed = configure ? CliParseResult{CliOptions(), {}} : ParseCliArguments(arguments);
    if (!parsed.options || (configure && !configParsed.options)) {
        // The whole help after the error would scroll the error itself out of sight.
        const bool known = !arguments.isEmpty() && CliCommands().contains(arguments.front());
        PrintText(stderr,
                  QStringLiteral("quarnel-cli: %1\nSe quarnel-cli %2--help for kommandoer og tilvalg.\n")
                      .arg(configure ? configParsed.error : parsed.error,
                           known ? arguments.front() + QLatin1Char(' ') : QString()));
        return EXIT_USAGE;
    }
    CliOptions options = *parsed.options;
    if (configure) {
        options.command = CliOptions::Command::Scan;
        options.adapter = configParsed.options->adapter;
    }
    if (options.command == CliOptions::Command::Help) {
        PrintText(stdout, CliUsage(options.helpCommand));
        return EXIT_FOUND;
    }
    if (options.command == CliOptions::Command::Version) {
        PrintText(stdout, CliVersion());
        return EXIT_FOUND;
    }
    // A plan that cannot be used stops apply before anything is sent.
    const Plan plan = options.command == CliOptions::Command::Apply ? LoadPlanFile(options.planPath) : Plan{};
    if (!plan.error.isEmpty()) {
        return Fail(plan.error);
    }

    // The composition root of the headless tool: the real transport, clock and adapters.
    const auto information = CreateSystemNetworkInformation();
    BroadcastSender sender;
    CQNReceiveSocket receiveSocket;
    SystemClock clock;
    CliPrompter prompter;
    CQuarnelView view(ViewSeams{sender, receiveSocket, clock, *information, prompter});
    CollectedGateways list(view);
    view.SetGatewayList(&list);
    view.ReadPcInformation();
    if (prompter.shown > 0) {
        return Fail(QStringLiteral("netkortene kunne ikke læses"));
    }

    if (options.command == CliOptions::Command::Adapters && !options.search) {
        PrintText(stdout, FormatAdapters(view.Adapters(), options.format, options.csv));
        return EXIT_FOUND;
    }

    const bool everyAdapter = options.adapter == QLatin1String(ALL_ADAPTERS);
    list.SetEveryAdapter(everyAdapter);
    int adapter = view.Adapters().empty() ? -1 : 0;
    if (!options.adapter.isEmpty() && !everyAdapter) {
        const auto found = FindAdapter(view.Adapters(), options.adapter);
        if (!found) {
            return Fail(QStringLiteral(
                            "der er intet netkort med navnet eller adressen '%1' (se quarnel-cli adapters)")
                            .arg(options.adapter));
        }
        adapter = *found;
    }
    if (options.command == CliOptions::Command::Firewall) {
        const auto chosen = view.Adapters().find(adapter);
        const auto firewall = CreateSystemFirewallCheck();
        const FirewallReport report = RunFirewallCheck(
            *firewall, chosen != view.Adapters().end() ? chosen->second.name : std::string(), options.fix);
        PrintText(stdout, report.out);
        PrintText(stderr, report.err);
        return report.exitCode;
    }
    if (view.Adapters().empty()) {
        return Fail(QStringLiteral("der er intet netkort med en IPv4-adresse at søge gennem"));
    }

    if (!receiveSocket.Open(REPLY_PORT)) {
        return Fail(QStringLiteral("UDP-port %1 kan ikke åbnes til svarene (kører Quarnel allerede?)")
                        .arg(REPLY_PORT));
    }

    if (options.command == CliOptions::Command::Adapters) {
        // One search goes out on every adapter; the counts are what answered on each.
        view.OnAdapterChanged(adapter);
        QTimer::singleShot(options.waitMs, &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        std::vector<size_t> counts;
        for (const auto& [number, entry] : view.Adapters()) {
            counts.resize(static_cast<size_t>(number) + 1);
            counts[static_cast<size_t>(number)] = view.GatewayCount(number);
        }
        PrintText(stdout, FormatAdapters(view.Adapters(), options.format, options.csv, counts));
        return EXIT_FOUND;
    }

    if (configure) {
        // The configuration searches for its gateway itself; choosing another adapter searches too.
        if (adapter != view.ChosenAdapterIndex()) {
            view.OnAdapterChanged(adapter);
        }
        return RunConfigCommand(view, prompter, *configParsed.options);
    }
    if (options.command == CliOptions::Command::Apply) {
        view.OnAdapterChanged(adapter);
        return RunApplyOverView(view, prompter, options, plan);
    }

    if (options.watch) {
        const auto changes = CreateSystemNetworkChangeSignal();
        return RunScanWatch(view, prompter, *information, *changes, options.watchIntervalS, options.format);
    }

    // The first search goes out at once, the others one interval apart; the wait runs from the last.
    int searches = 1;
    QTimer repeatTimer;
    repeatTimer.setInterval(REPEAT_INTERVAL_MS);
    QObject::connect(&repeatTimer, &QTimer::timeout, &app, [&]() {
        view.StartSearch();
        if (++searches == options.repeat) {
            repeatTimer.stop();
            QTimer::singleShot(options.waitMs, &app, &QCoreApplication::quit);
        }
    });
    view.OnAdapterChanged(adapter);
    if (options.repeat > 1) {
        repeatTimer.start();
    } else {
        QTimer::singleShot(options.waitMs, &app, &QCoreApplication::quit);
    }
    QCoreApplication::exec();

    const ReceiveHealth reception = view.SearchReceiveHealth();
    Utf8Writer out(StandardStream(stdout));
    GatewayReportWriter report(
        options.format, [&out](std::string_view bytes) { out.Write(bytes); }, options.csv, everyAdapter);
    list.TakeOver();
    for (const auto& [key, gateway] : list.Gateways()) {
        report.Add(*gateway.record, gateway.adapter);
    }
    report.Finish(reception);
    std::fflush(stdout);
    // Said once, at the end, where it cannot scroll away among the gateways.
    if (const QString lost = LostRepliesText(reception); !lost.isEmpty()) {
        PrintText(stderr, QStringLiteral("quarnel-cli: %1\n").arg(lost));
    } else if (const QString small = SmallBufferText(reception); !small.isEmpty()) {
        PrintText(stderr, QStringLiteral("quarnel-cli: %1\n").arg(small));
    }
    for (const auto& [key, names] : list.Disagreeing()) {
        const auto found = list.Gateways().find(key);
        if (found != list.Gateways().end()) {
            PrintText(stderr, QStringLiteral("quarnel-cli: %1 svarer forskelligt på netkortene %2\n")
                                  .arg(QString::fromStdString(found->second.record->GetMacText()), names));
        }
    }
    if (const size_t elsewhere = list.ElsewhereCount(); elsewhere > 0) {
        PrintText(stderr, QStringLiteral("quarnel-cli: %1 %2 svarede på andre netkort (se --adapter all)\n")
                              .arg(elsewhere)
                              .arg(elsewhere == 1 ? QStringLiteral("gateway") : QStringLiteral("gateways")));
    }
    if (list.Gateways().empty()) {
        if (prompter.shown == 0) {
            PrintText(stderr, QStringLiteral("Ingen svar fra gateway.\n"));
        }
        return EXIT_NONE_ANSWERED;
    }
    return EXIT_FOUND;
}
