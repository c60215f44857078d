// quarnel-cli: the search of the desktop tool without a screen. Lists the adapters, or searches
// through one and prints every gateway that answered with the gateway list's column texts.
#include "CliOptions.h"
#include "device/net/CQNReceiveSocket.h"
#include "device/net/CQNSocket.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayListPort.h"
#include "discovery/core/NetworkInformation.h"
#include "discovery/core/Prompter.h"
#include "device/WireText.h"
#include "ScanReport.h"

#include <cstdio>
#include <QCoreApplication>
#include <QTimer>

using namespace quarnel;

namespace {

constexpr int EXIT_FOUND = 0;
constexpr int EXIT_NONE_ANSWERED = 1;
constexpr int EXIT_USAGE = 2;

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int Fail(const QString& message)
{
    Print(stderr, QStringLiteral("quarnel-cli: %1\n").arg(message));
    return EXIT_USAGE;
}

// The messages the search logic would show in a box go to the error stream.
class StreamPrompter final : public Prompter
{
public:
    PromptAnswer Show(const PromptMessage& message) override
    {
        const QString text = UnixLineBreaks(message.text);
        Print(stderr, (message.caption.isEmpty() ? QString() : message.caption + QStringLiteral(": ")) +
                          text + QLatin1Char('\n'));
        ++shown;
        return PromptAnswer::Ok;
    }
    int shown = 0;
};

// There are no rows to show or select: the table itself is printed at the end.
class PrintedList final : public GatewayListPort
{
public:
    void ClearRows() override {}
    void RebuildList() override {}
    std::optional<uint32_t> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString&) override {}
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quarnel-cli"));

    const CliParseResult parsed = ParseCliArguments(QCoreApplication::arguments().mid(1));
    if (!parsed.options) {
        Print(stderr, QStringLiteral("quarnel-cli: %1\n\n%2").arg(parsed.error, CliUsage()));
        return EXIT_USAGE;
    }
    const CliOptions& options = *parsed.options;
    if (options.command == CliOptions::Command::Help) {
        Print(stdout, CliUsage());
        return EXIT_FOUND;
    }

    // The composition root of the headless tool: the real transport, clock and adapters.
    const auto information = CreateSystemNetworkInformation();
    CQNSocket sender;
    CQNReceiveSocket receiveSocket;
    SystemClock clock;
    StreamPrompter prompter;
    PrintedList list;
    CQuarnelView view(ViewSeams{sender, receiveSocket, clock, *information, prompter});
    view.SetGatewayList(&list);
    view.ReadPcInformation();
    if (prompter.shown > 0) {
        return Fail(QStringLiteral("netkortene kunne ikke læses"));
    }

    if (options.command == CliOptions::Command::Adapters) {
        Print(stdout, FormatAdapters(view.Adapters(), options.format));
        return EXIT_FOUND;
    }

    int adapter = 0;
    if (!options.adapter.isEmpty()) {
        const auto found = FindAdapter(view.Adapters(), options.adapter);
        if (!found) {
            return Fail(QStringLiteral(
                            "der er intet netkort med navnet eller adressen '%1' (se quarnel-cli adapters)")
                            .arg(options.adapter));
        }
        adapter = *found;
    } else if (view.Adapters().empty()) {
        return Fail(QStringLiteral("der er intet netkort med en IPv4-adresse at søge gennem"));
    }

    if (!receiveSocket.Open(REPLY_PORT)) {
        return Fail(QStringLiteral("UDP-port %1 kan ikke åbnes til svarene (kører Quarnel allerede?)")
                        .arg(REPLY_PORT));
    }

    view.OnAdapterChanged(adapter);
    QTimer::singleShot(options.waitMs, &app, &QCoreApplication::quit);
    QCoreApplication::exec();

    std::vector<const ComServerVer1*> records;
    for (const auto& [key, record] : view.Devices()) {
        records.push_back(record.get());
    }
    Print(stdout, FormatGateways(records, options.format));
    if (records.empty()) {
        if (prompter.shown == 0) {
            Print(stderr, QStringLiteral("Ingen svar fra gateway.\n"));
        }
        return EXIT_NONE_ANSWERED;
    }
    return EXIT_FOUND;
}
