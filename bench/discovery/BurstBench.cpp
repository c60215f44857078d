// One search answered by a burst of N gateways in the private test network: how many the view
// found, how many the socket counted as lost, how long it took from the request to the last
// dispatched reply, and the process's CPU time per received reply (system receive, reader
// thread, hand-over, dispatch, decode, device table). Runs the same search with the system's
// default receive buffer and with the raised one, or with the one buffer size given.
//
//   bench_discovery_burst --expect N [--buffer BYTES] [--searches K]
//                         (inside tests/netns/netns-run, see run-burst.sh; K searches in a row show
//                         what a search costs once the process has been through one)
//   bench_discovery_burst --trigger-only                 (sends the search's two requests, nothing else)
#include "device/net/BroadcastSender.h"
#include "device/net/CQNReceiveSocket.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "gatewaysim/guard/NetnsGuard.h"
#include "host/SystemNetworkInformation.h"
#include "support/FakeDatagramSource.h"
#include "support/FakeGatewayList.h"
#include "support/SilentPrompter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace quarnel;

namespace {

struct Round
{
    size_t found = 0;
    size_t datagrams = 0;
    uint64_t lost = 0;
    double lastReplyMs = 0;
    double cpuMs = 0;
    double eventLoopCpuMs = 0; // of cpuMs, on the thread that dispatches and decodes
    int granted = 0;
};

double CpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double PerDatagramUs(double ms, size_t datagrams)
{
    return datagrams > 0 ? ms * 1e3 / static_cast<double>(datagrams) : 0.0;
}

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
    socket.SetHandler([&](const uint8_t* data, size_t length, uint32_t interfaceIndex) {
        view.OnSocketData(data, length, interfaceIndex);
        ++round.datagrams;
        lastNs = clock.nsecsElapsed();
    });

    const double cpuBefore = CpuMs(RUSAGE_SELF);
    const double loopBefore = CpuMs(RUSAGE_THREAD);
    clock.start();
    view.StartSearch();
    // Until every gateway is in, or nothing more came for a second and a half. The timer only
    // wakes the wait, which must block: a polling wait would count as the receiver's CPU time.
    // It is set for the end of the quiet spell, so a burst with losses is not charged for a
    // wake-up every few milliseconds while it waits, which the naive receiver does not have.
    constexpr qint64 QUIET_NS = 1'500'000'000LL;
    QTimer wake;
    wake.setSingleShot(true);
    while (view.Devices().size() < expected) {
        const qint64 quiet = clock.nsecsElapsed() - std::max<qint64>(lastNs, 0);
        if (quiet > QUIET_NS) {
            break;
        }
        if (!wake.isActive()) {
            wake.start(static_cast<int>((QUIET_NS - quiet) / 1'000'000) + 1);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    round.cpuMs = CpuMs(RUSAGE_SELF) - cpuBefore;
    round.eventLoopCpuMs = CpuMs(RUSAGE_THREAD) - loopBefore;
    round.found = view.Devices().size();
    round.lost = socket.DroppedDatagrams();
    round.lastReplyMs = static_cast<double>(lastNs) / 1e6;
    return round;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    size_t expected = 0;
    std::vector<int> buffers{0, CQNReceiveSocket::DEFAULT_RECEIVE_BUFFER};
    bool triggerOnly = false;
    int searches = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--expect") == 0 && i + 1 < argc) {
            expected = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--buffer") == 0 && i + 1 < argc) {
            buffers = {std::atoi(argv[++i])};
        } else if (std::strcmp(argv[i], "--searches") == 0 && i + 1 < argc) {
            searches = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--trigger-only") == 0) {
            triggerOnly = true;
        }
    }
    if (expected == 0 && !triggerOnly) {
        std::fprintf(stderr, "usage: bench_discovery_burst --expect N [--buffer BYTES] | --trigger-only\n");
        return 2;
    }
    std::string why;
    if (!InHarnessNamespace(&why)) {
        std::fprintf(stderr, "refusing to open sockets outside the private test network: %s\n", why.c_str());
        return 2;
    }

    const auto information = CreateSystemNetworkInformation();
    BroadcastSender sender;
    // Each round hands its own socket's datagrams to the view, so the view's source stays idle.
    test::FakeDatagramSource idle;
    SystemClock clock;
    test::SilentPrompter prompter;
    test::FakeGatewayList list;
    CQuarnelView view(ViewSeams{sender, idle, clock, *information, prompter});
    view.SetGatewayList(&list);
    view.ReadPcInformation();
    if (!view.GetChosenAdapter()) {
        std::fprintf(stderr, "no adapter to search through\n");
        return 2;
    }

    if (triggerOnly) {
        // For another receiver (the naive one of run-burst.sh): the burst without our socket.
        view.StartSearch();
        return 0;
    }

    bool complete = false;
    std::vector<int> rounds;
    for (int i = 0; i < searches; ++i) {
        rounds.insert(rounds.end(), buffers.begin(), buffers.end());
    }
    for (const int buffer : rounds) {
        const Round round = Search(view, buffer, expected);
        std::printf("N=%-5zu %-4s receive buffer %-8d (%6d KiB granted): found %zu/%zu (%zu datagrams, "
                    "%llu counted lost), last reply dispatched %.1f ms after the request, CPU %.1f ms = "
                    "%.2f us per datagram (event loop %.2f us, reader %.2f us)\n",
                    expected, ::geteuid() == 0 ? "root" : "user", buffer, round.granted / 1024, round.found,
                    expected, round.datagrams, static_cast<unsigned long long>(round.lost), round.lastReplyMs,
                    round.cpuMs, PerDatagramUs(round.cpuMs, round.datagrams),
                    PerDatagramUs(round.eventLoopCpuMs, round.datagrams),
                    PerDatagramUs(round.cpuMs - round.eventLoopCpuMs, round.datagrams));
        std::fflush(stdout);
        complete = round.found == expected;
    }
    return complete ? 0 : 1;
}
