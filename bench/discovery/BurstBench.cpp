// One search answered by a burst of N gateways in the private test network: how many the view
// found and how long it took from the request to the last dispatched reply. Runs the same search
// with the system's default receive buffer and with the raised one, in the same run.
//
//   bench_discovery_burst --expect N     (inside tests/netns/netns-run, see run-burst.sh)
#include "device/net/CQNReceiveSocket.h"
#include "device/net/CQNSocket.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayListPort.h"
#include "discovery/core/NetworkInformation.h"
#include "gatewaysim/guard/NetnsGuard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QCoreApplication>
#include <QElapsedTimer>

using namespace quarnel;

namespace {

class SilentList final : public GatewayListPort
{
public:
    void ClearRows() override {}
    void RebuildList() override {}
    std::optional<uint32_t> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString&) override {}
};

// Each round hands its own socket's datagrams to the view, so the view's source stays idle.
class IdleSource final : public DatagramSource
{
public:
    void SetHandler(Handler) override {}
};

class QuietPrompter final : public Prompter
{
public:
    PromptAnswer Show(const PromptMessage&) override { return PromptAnswer::Ok; }
};

struct Round
{
    size_t found = 0;
    size_t datagrams = 0;
    double lastReplyMs = 0;
    int granted = 0;
};

Round Search(CQuarnelView& view, int receiveBuffer, size_t expected)
{
    Round round;
    CQNReceiveSocket socket;
    if (!socket.Open(REPLY_PORT, receiveBuffer)) {
        std::fprintf(stderr, "cannot bind UDP port %u\n", REPLY_PORT);
        std::exit(2);
    }
    round.granted = socket.ReceiveBufferBytes();
    QElapsedTimer clock;
    qint64 lastNs = 0;
    socket.SetHandler([&](const uint8_t* data, size_t length) {
        view.OnSocketData(data, length);
        ++round.datagrams;
        lastNs = clock.nsecsElapsed();
    });

    clock.start();
    view.StartSearch();
    // Until every gateway is in, or nothing more came for a second and a half.
    while (view.Devices().size() < expected) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (clock.nsecsElapsed() - std::max<qint64>(lastNs, 0) > 1'500'000'000LL) {
            break;
        }
    }
    round.found = view.Devices().size();
    round.lastReplyMs = static_cast<double>(lastNs) / 1e6;
    return round;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    size_t expected = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--expect") == 0) {
            expected = std::strtoul(argv[i + 1], nullptr, 10);
        }
    }
    if (expected == 0) {
        std::fprintf(stderr, "usage: bench_discovery_burst --expect N\n");
        return 2;
    }
    std::string why;
    if (!InHarnessNamespace(&why)) {
        std::fprintf(stderr, "refusing to open sockets outside the private test network: %s\n", why.c_str());
        return 2;
    }

    const auto information = CreateSystemNetworkInformation();
    CQNSocket sender;
    IdleSource idle;
    SystemClock clock;
    QuietPrompter prompter;
    SilentList list;
    CQuarnelView view(ViewSeams{sender, idle, clock, *information, prompter});
    view.SetGatewayList(&list);
    view.ReadPcInformation();
    if (!view.GetChosenAdapter()) {
        std::fprintf(stderr, "no adapter to search through\n");
        return 2;
    }

    bool complete = false;
    for (const int buffer : {0, CQNReceiveSocket::DEFAULT_RECEIVE_BUFFER}) {
        const Round round = Search(view, buffer, expected);
        std::printf("N=%-5zu receive buffer %-7s (%6d KiB granted): found %zu/%zu (%zu datagrams), "
                    "last reply dispatched %.1f ms after the request\n",
                    expected, buffer == 0 ? "default" : "raised", round.granted / 1024, round.found, expected,
                    round.datagrams, round.lastReplyMs);
        std::fflush(stdout);
        complete = round.found == expected;
    }
    return complete ? 0 : 1;
}
