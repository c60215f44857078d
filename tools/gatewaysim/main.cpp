// quarnel-gatewaysim: many emulated gateways behind one UDP socket, for tests, demos and
// training. See docs/gatewaysim.md.
#include "device/Cp1252.h"
#include "gatewaysim/FleetFile.h"
#include "gatewaysim/FleetGenerator.h"
#include "gatewaysim/GatewayEngine.h"
#include "gatewaysim/guard/NetnsGuard.h"
#include "gatewaysim/SimLog.h"
#include "gatewaysim/UdpGatewayServer.h"
#include "host/ConsoleText.h"

#include <csignal>
#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace quarnel;

namespace {

// Self-pipe: the signal handler writes to end [1] and a QSocketNotifier in the event loop watches
// end [0]. Both stay -1 until socketpair runs in main.
int g_signalPipe[2] = {-1, -1};

// Only a write() happens here, as a signal handler may do little else; the actual quit happens
// later in the Qt event loop when the notifier fires.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

// Exit code 2 is the default for bad options; main passes 1 when the UDP port cannot be opened.
[[noreturn]] void Fail(const QString& text, int code = 2)
{
    PrintText(stderr, QStringLiteral("quarnel-gatewaysim: %1\n").arg(text));
    std::exit(code);
}

// Example: "--delay-ms 70000" with max 60000 fails, and so does "abc", because toInt clears ok.
int IntOption(const QCommandLineParser& parser, const QString& name, int max)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0 || value > max) {
        Fail(QStringLiteral("--%1 takes a whole number from 0 to %2").arg(name).arg(max));
    }
    return value;
}

// The state file holds v1 passwords and keys: readable by its owner only, replaced whole.
bool SaveState(const QString& path, const std::vector<SimGateway>& fleet, int64_t nowMs)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so an interrupted
    // write leaves the previous state file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Permissions are set before any content is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(WriteFleet(fleet, nowMs));
    // commit returns false if opening or any write failed, and the old file is then kept.
    return file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quarnel-gatewaysim");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Emulates a fleet of v1 and v2 gateways on UDP port %1. It runs "
                       "only inside a private network namespace (tests/netns/netns-run).")
            .arg(REQUEST_PORT));
    parser.addHelpOption();
    parser.addOptions({
        {"fleet", "Gateways from a JSON fleet file.", "file"},
        {"v1", "Generate <n> RQ58 v1 gateways.", "n", "0"},
        {"v2", "Generate <n> RQ58 v2 gateways.", "n", "0"},
        {"pt44", "Generate <n> PT44-IP gateways.", "n", "0"},
        {"rq13", "Generate <n> RQ13 gateways.", "n", "0"},
        {"seed", "Seed for generated fleets and for --loss/--jitter.", "n", "1"},
        {"password", "Protect every second generated gateway with <text>.", "text"},
        {"state", "Keep the fleet as changed in <file>; read from it when it exists.", "file"},
        {"address", "Serve only requests arriving on the adapter with this IPv4 address.", "ip", "0.0.0.0"},
        {"unicast", "Answer to the requester's address instead of 255.255.255.255."},
        {"loss", "Drop each reply with probability <p> (0-1).", "p", "0"},
        {"delay-ms", "Delay every reply by <ms>.", "ms", "0"},
        {"jitter-ms", "Add 0 to <ms> more delay per reply.", "ms", "0"},
        {"silent", "Receive and log, answer nothing."},
        {"log", "One JSON line per frame received and sent.", "file"},
        {"report-burst", "Print how long each burst of answers took."},
        {"print-fleet", "Print the fleet as a fleet file and exit (opens no socket)."},
        {"allow-real-network", "Run outside a private network namespace. Every installer on the network "
                               "would see these gateways."},
    });
    parser.process(app);

    // Fleets are read, generated and printed at time 0; later saves use the engine's monotonic
    // clock instead.
    const int64_t startMs = 0;
    bool ok = false;
    const uint64_t seed = parser.value("seed").toULongLong(&ok);
    if (!ok) {
        Fail("--seed takes a whole number from 0 to 18446744073709551615");
    }
    // Every option is checked before anything happens, --print-fleet included.
    ServerOptions options;
    // An unparsable string gives a null address whose protocol is not IPv4, so it fails here just
    // like an IPv6 address.
    options.address = QHostAddress(parser.value("address"));
    if (options.address.protocol() != QAbstractSocket::IPv4Protocol) {
        Fail("--address takes an IPv4 address");
    }
    options.unicast = parser.isSet("unicast");
    options.loss = parser.value("loss").toDouble(&ok);
    // Written so that NaN fails too.
    if (!ok || !(options.loss >= 0.0 && options.loss <= 1.0)) {
        Fail("--loss takes a probability from 0 to 1");
    }
    options.delayMs = IntOption(parser, "delay-ms", 60000);
    options.jitterMs = IntOption(parser, "jitter-ms", 60000);
    options.silent = parser.isSet("silent");
    options.reportBurst = parser.isSet("report-burst");
    options.seed = seed;

    std::vector<SimGateway> fleet;
    QString error;
    const QString statePath = parser.value("state");
    // isSet is true only for options given on the command line, so the "0" defaults of the four
    // counts do not count.
    const bool generated =
        parser.isSet("v1") || parser.isSet("v2") || parser.isSet("pt44") || parser.isSet("rq13");
    auto readFile = [&](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Fail(path + ": " + file.errorString());
        }
        if (!ReadFleet(file.readAll(), startMs, fleet, &error)) {
            Fail(path + ": " + error);
        }
    };
    // Order of precedence: an existing state file wins over --fleet, which wins over generated
    // counts; with a state file present, --fleet, the counts and --password are ignored.
    if (!statePath.isEmpty() && QFile::exists(statePath)) {
        readFile(statePath);
    } else if (parser.isSet("fleet")) {
        readFile(parser.value("fleet"));
    } else {
        FleetRecipe recipe;
        recipe.v1 = IntOption(parser, "v1", MAX_GENERATED_GATEWAYS);
        recipe.v2 = IntOption(parser, "v2", MAX_GENERATED_GATEWAYS);
        recipe.pt44 = IntOption(parser, "pt44", MAX_GENERATED_GATEWAYS);
        recipe.rq13 = IntOption(parser, "rq13", MAX_GENERATED_GATEWAYS);
        // Each count is capped by IntOption and the sum is capped again; example with a cap of
        // 100: --v1 60 --v2 50 passes both single checks but fails here.
        if (recipe.v1 + recipe.v2 + recipe.pt44 + recipe.rq13 > MAX_GENERATED_GATEWAYS) {
            Fail(QStringLiteral(
                     "a generated fleet holds at most %1 gateways (their IP addresses would repeat)")
                     .arg(MAX_GENERATED_GATEWAYS));
        }
        // Only when none of the four counts was given; the all-zero counts read above are then
        // replaced by fixed ones.
        if (!generated) { // a small mixed fleet shows every kind of gateway
            recipe = FleetRecipe{2, 4, 1, 2, 1, {}};
        }
        // Seed and password are set after the recipe may have been replaced, so the default fleet
        // gets them too.
        recipe.seed = seed;
        // The password is converted from UTF-8 to CP1252 bytes before the fleet is generated.
        recipe.password = Utf8ToCp1252(parser.value("password").toStdString());
        fleet = GenerateFleet(recipe, startMs);
    }
    // This return comes before the namespace check and before any socket exists, so printing a
    // fleet works on any machine.
    if (parser.isSet("print-fleet")) {
        PrintText(stdout, QString::fromUtf8(WriteFleet(fleet, startMs)));
        return 0;
    }

    // Fake gateways on a real site would show up in every installer's list.
    if (!parser.isSet("allow-real-network")) {
        std::string harnessWhy;
        std::string privateWhy;
        // Either check is enough; InPrivateNamespace runs only when the harness check fails, so
        // the message carries both reasons.
        if (!InHarnessNamespace(&harnessWhy) && !InPrivateNamespace(&privateWhy)) {
            Fail(QStringLiteral("refusing to start outside a private network namespace (%1; %2). Run it "
                                "through tests/netns/netns-run, or give --allow-real-network.")
                     .arg(QString::fromStdString(harnessWhy), QString::fromStdString(privateWhy)));
        }
    }

    SimLogWriter log;
    if (parser.isSet("log") && !log.Open(parser.value("log"), &error)) {
        Fail(parser.value("log") + ": " + error);
    }

    // fleet is moved into the engine and is not used afterwards; later saves read engine.Fleet().
    GatewayEngine engine(std::move(fleet), SimEnvironment::System());
    auto save = [&] {
        if (!statePath.isEmpty() &&
            !SaveState(statePath, engine.Fleet(), engine.Environment().monotonicMs())) {
            PrintText(stderr, QStringLiteral("quarnel-gatewaysim: cannot write %1\n").arg(statePath));
        }
    };
    // Saving once at start creates the state file on a first run, so the next start reads it
    // instead of generating.
    save();

    // The pair must exist before the handlers are installed, or a signal would write to -1;
    // SOCK_CLOEXEC keeps the descriptors out of child processes.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        Fail("cannot set up signal handling");
    }
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    // quit makes app.exec() return, which leads to the final save and the "stopped" log line.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    UdpGatewayServer server(engine, options, log);
    // Every change to a gateway rewrites the whole state file through save.
    server.SetChangedHandler(save);
    if (!server.Start(&error)) {
        // Exit code 1 separates a socket failure from the option errors, which use 2.
        Fail(QStringLiteral("cannot open UDP port %1: %2").arg(options.port).arg(error), 1);
    }
    const std::string answering =
        options.unicast ? "the requester" : "by broadcast to port " + std::to_string(options.replyPort);
    PrintText(stderr, QStringLiteral("quarnel-gatewaysim: %1 gateways on UDP port %2, answering %3\n")
                          .arg(engine.Fleet().size())
                          .arg(options.port)
                          .arg(QString::fromStdString(answering)));

    // Runs until SIGINT or SIGTERM reaches the self-pipe; the status returned by exec becomes the
    // exit code.
    const int status = app.exec();
    save();
    QJsonObject stop = LogObject("event");
    stop["event"] = "stopped";
    log.Write(stop);
    PrintText(stderr, QStringLiteral("quarnel-gatewaysim: stopped\n"));
    return status;
}
