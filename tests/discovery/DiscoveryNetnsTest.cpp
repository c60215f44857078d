// Searches through real sockets in the private test network, against the gateway simulator that
// the CTest entry starts on the gateway side.
#include "device/net/BroadcastSender.h"
#include "device/net/CQNReceiveSocket.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "host/SystemNetworkInformation.h"
#include "support/FakeGatewayList.h"
#include "support/FakeNetworkInformation.h"
#include "support/FixedClock.h"
#include "support/Frames.h"
#include "support/RecordingSender.h"
#include "support/ScriptedPrompter.h"
#include "support/SimulatorLog.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>
#include <unistd.h>

namespace quarnel::test {
namespace {

class DiscoveryNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.SetGatewayList(&list);
        view.ReadPcInformation();
        ASSERT_TRUE(receiveSocket.Open(REPLY_PORT));
    }

    std::map<std::string, QStringList> RowsByMac() const
    {
        std::map<std::string, QStringList> rows;
        for (const auto& [key, record] : view.Devices()) {
            QStringList cells;
            for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
                cells << GatewayColumnText(*record, column);
            }
            rows[record->GetMacText()] = cells;
        }
        return rows;
    }

    std::unique_ptr<NetworkInformation> information = CreateSystemNetworkInformation();
    BroadcastSender toolSender;
    CQNReceiveSocket receiveSocket;
    SystemClock clock;
    ScriptedPrompter prompter;
    FakeGatewayList list;
    CQuarnelView view{ViewSeams{toolSender, receiveSocket, clock, *information, prompter}};
};

// Gateway side: quarnel-gatewaysim --fleet tests/discovery/data/mixed-fleet.json
TEST_F(DiscoveryNetns, SearchFindsTheMixedFleetWithItsTexts)
{
    ASSERT_EQ(view.Adapters().size(), 1u);
    EXPECT_EQ(view.Adapters().at(0).info.address, qgetenv("QUARNEL_TOOL_IP1").toStdString());
    view.OnAdapterChanged(0);
    ASSERT_TRUE(WaitUntil([&] { return view.Devices().size() == 5; }, 3000)) << view.Devices().size();

    // Uptimes go on counting while the test runs; every other cell is fixed by the fleet file.
    const std::map<std::string, QStringList> expected = {
        {"02:51:00:00:00:01",
         {"RQ58 v1", "Hoveddør", "", "TOT123-3.15", "2003-01-22", "02:51:00:00:00:01", "192.0.2.10",
          "255.255.255.0", "192.0.2.254", "7211", "1 dage 1:01:0", "Ja"}},
        {"02:51:00:00:00:02",
         {"RQ13", "Gård syd", "", "PIC136-3.15", "2003-01-22", "02:51:00:00:00:02", "192.0.2.11",
          "255.255.255.0", "192.0.2.254", "7211", "0:59:59", "Nej"}},
        {"02:51:00:00:00:03",
         {"RQ58 v2", "Lager", "1234", "PIC135-2.0", "2017-04-24", "02:51:00:00:00:03", "192.0.2.12",
          "255.255.255.0", "192.0.2.254", "7211", "0:0", "Nej"}},
        {"02:51:00:00:00:04",
         {"PT44-IP", "Port øst", "", "PIC135-2.0", "2017-04-24", "02:51:00:00:00:04", "192.0.2.13",
          "255.255.255.0", "192.0.2.254", "7211", "0:0", "Nej"}},
        {"02:51:00:00:00:05",
         {"RQ58 v2 (med PT44)", "Kontor", "", "PIC135-2.0", "2017-04-24", "02:51:00:00:00:05", "192.0.2.14",
          "255.255.255.0", "192.0.2.254", "7211", "0:0", "Nej"}},
    };
    const auto rows = RowsByMac();
    for (const auto& [mac, cells] : expected) {
        ASSERT_TRUE(rows.count(mac)) << mac;
        QStringList found = rows.at(mac);
        EXPECT_TRUE(found[COLUMN_UPTIME].startsWith(cells[COLUMN_UPTIME]) ||
                    (mac == "02:51:00:00:00:02" && found[COLUMN_UPTIME].startsWith("1:00:0")))
            << mac << " " << found[COLUMN_UPTIME].toStdString();
        found[COLUMN_UPTIME] = cells[COLUMN_UPTIME];
        EXPECT_EQ(found, cells) << mac;
    }
    EXPECT_TRUE(list.title.startsWith("Gateways  (opdateret "));
    EXPECT_TRUE(prompter.Shown().empty());
}

// Gateway side: quarnel-gatewaysim --silent --log $QUARNEL_NETNS_DIR/sim.log
TEST_F(DiscoveryNetns, SilentNetworkGivesTheNoAnswerMessageAfterThreeSeconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    view.OnAdapterChanged(0);
    ASSERT_TRUE(WaitUntil([&] { return !prompter.Shown().empty(); }, 5000));
    EXPECT_GE(elapsed.elapsed(), 3000);
    EXPECT_TRUE(prompter.Shown()[0].text.startsWith("Ingen svar fra gateway.\r\n\r\n"));
    EXPECT_EQ(prompter.Shown()[0].caption, QStringLiteral("Ingen forbindelse"));
    // Both requests did reach the gateway side.
    const QString from = qEnvironmentVariable("QUARNEL_TOOL_IP1") + QStringLiteral(":7272");
    EXPECT_EQ(RequestSenders(SimulatorLogPath()), (QStringList{from, from}));
}

// Gateway side: quarnel-gatewaysim --v1 1 --v2 1 --delay-ms 4000
TEST_F(DiscoveryNetns, ReplyAfterTheNoAnswerMessageIsStillListed)
{
    view.OnAdapterChanged(0);
    ASSERT_TRUE(WaitUntil([&] { return !prompter.Shown().empty(); }, 5000));
    EXPECT_TRUE(view.Devices().empty());
    ASSERT_TRUE(WaitUntil([&] { return view.Devices().size() == 2; }, 5000));
    EXPECT_EQ(prompter.Shown().size(), 1u);
}

// What a request from the tool's adapter `n` looks like in the simulator's log on its link.
QString RequestOnLink(int n)
{
    return qEnvironmentVariable(n == 1 ? "QUARNEL_TOOL_IP1" : "QUARNEL_TOOL_IP2") +
           QStringLiteral(":7272 on qnlg%1").arg(n);
}

// Two adapters; gateway side, bridged: one simulator serving both links,
// quarnel-gatewaysim --v1 1 --v2 1 --log $QUARNEL_NETNS_DIR/sim.log
TEST_F(DiscoveryNetns, SearchGoesOutOnBothLinksAndABridgedGatewayIsListedOnce)
{
    ASSERT_EQ(view.Adapters().size(), 2u);
    const QString second = qEnvironmentVariable("QUARNEL_TOOL_IP2");
    ASSERT_EQ(view.Adapters().at(1).info.address, second.toStdString());

    view.OnAdapterChanged(1);
    EXPECT_EQ(view.ShownAdapter().address, second.toStdString());
    ASSERT_TRUE(WaitUntil([&] { return view.GatewayCount(0) == 2 && view.GatewayCount(1) == 2; }, 3000));
    EXPECT_EQ(view.Devices().size(), 2u);
    for (const auto& [key, record] : view.Devices()) {
        EXPECT_TRUE(view.IsOnChosenAdapter(key));
        EXPECT_EQ(view.AnswerAdapter(key), 1);
    }
    // Each request left on its own adapter's link, from that adapter's address: v2, then v1.
    ASSERT_TRUE(WaitUntil([&] { return ServedRequests(SimulatorLogPath()).size() == 4; }, 2000));
    EXPECT_EQ(ServedRequests(SimulatorLogPath()),
              (QStringList{RequestOnLink(1), RequestOnLink(2), RequestOnLink(1), RequestOnLink(2)}));
}

// Two adapters; gateway side: a silent simulator on the first link (sim1.log), one v1 and one v2
// gateway on the second only (sim2.log).
TEST_F(DiscoveryNetns, GatewaysBehindTheSecondLinkAreOfferedAndChosenAtStartUp)
{
    ASSERT_EQ(view.Adapters().size(), 2u);
    view.OnAdapterChanged(0);
    ASSERT_TRUE(WaitUntil([&] { return view.GatewayCount(1) == 2; }, 3000));
    EXPECT_EQ(view.GatewayCount(0), 0u);
    EXPECT_EQ(view.AdapterOffer(), 1);
    for (const auto& [key, record] : view.Devices()) {
        EXPECT_FALSE(view.IsOnChosenAdapter(key));
        EXPECT_EQ(view.AnswerAdapter(key), 1);
    }
    EXPECT_TRUE(view.ApplyStartUpChoice());
    EXPECT_EQ(view.ChosenAdapterIndex(), 1);
    EXPECT_TRUE(view.ChosenAdapterHasAll());
    // The requests went out on both links, each seen by the simulator on that link.
    ASSERT_TRUE(WaitUntil([&] { return ServedRequests(SimulatorLogPath("sim1")).size() == 2; }, 2000));
    EXPECT_EQ(ServedRequests(SimulatorLogPath("sim1")), (QStringList{RequestOnLink(1), RequestOnLink(1)}));
    EXPECT_EQ(ServedRequests(SimulatorLogPath("sim2")), (QStringList{RequestOnLink(2), RequestOnLink(2)}));
}

// Two adapters; gateway side: a v1 gateway on the first link, two v2 gateways on the second.
TEST_F(DiscoveryNetns, GatewaysOnBothLinksAreEachAttributedToTheirOwnAdapter)
{
    view.OnAdapterChanged(0);
    ASSERT_TRUE(WaitUntil([&] { return view.Devices().size() == 3; }, 3000));
    // Nothing more comes: no gateway is heard on the other link.
    EXPECT_FALSE(WaitUntil([&] { return view.Devices().size() > 3; }, 300));
    EXPECT_EQ(view.GatewayCount(0), 1u);
    EXPECT_EQ(view.GatewayCount(1), 2u);
    for (const auto& [key, record] : view.Devices()) {
        EXPECT_EQ(view.AnswerAdapter(key), record->m_generation == 0 ? 0 : 1) << record->GetMacText();
    }
    EXPECT_FALSE(view.AdapterOffer());
    EXPECT_FALSE(view.ApplyStartUpChoice());
}

// Gateway side: none. A burst of datagrams sent to the reply port arrives whole and in order. A
// handler that runs an event loop all the same is not entered again from it, and the bytes it
// was handed stay as they were: they are read where they lie, not copied.
TEST_F(DiscoveryNetns, ReceiveSocketDeliversEveryDatagramOfABurstFromItsOwnBuffer)
{
    CQNReceiveSocket receiver;
    ASSERT_TRUE(receiver.Open(0));
    EXPECT_GE(receiver.ReceiveBufferBytes(), 4 * 1024 * 1024);
    std::vector<QByteArray> delivered;
    int depth = 0;
    int deepest = 0;
    receiver.SetHandler([&](const uint8_t* data, size_t length, uint32_t) {
        const QByteArray mine(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
        ++depth;
        deepest = std::max(deepest, depth);
        delivered.push_back(mine);
        if (delivered.size() == 1) {
            // The rest of the burst arrives while this loop runs; it waits for the handler.
            WaitUntil([&] { return false; }, 300);
        }
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)), mine);
        --depth;
    });

    QUdpSocket sender;
    for (int i = 0; i < 50; ++i) {
        const QByteArray datagram = QByteArray::number(i).rightJustified(4, '0').repeated(i % 7 + 1);
        sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), receiver.LocalPort());
    }
    ASSERT_TRUE(WaitUntil([&] { return delivered.size() == 50; }, 3000)) << delivered.size();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(delivered[static_cast<size_t>(i)],
                  QByteArray::number(i).rightJustified(4, '0').repeated(i % 7 + 1));
    }
    EXPECT_EQ(deepest, 1);
}

// Gateway side: none. A handler that sets another handler stays alive until it returns, and the
// rest of the burst goes to the new handler in order.
TEST_F(DiscoveryNetns, ReceiveSocketKeepsAReplacedHandlerAliveUntilItReturns)
{
    CQNReceiveSocket receiver;
    ASSERT_TRUE(receiver.Open(0));
    std::vector<QByteArray> first;
    std::vector<QByteArray> second;
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = token;
    bool aliveAfterReplacing = false;
    receiver.SetHandler([&, token](const uint8_t* data, size_t length, uint32_t) {
        first.emplace_back(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
        receiver.SetHandler([&](const uint8_t* next, size_t size, uint32_t) {
            second.emplace_back(reinterpret_cast<const char*>(next), static_cast<qsizetype>(size));
        });
        aliveAfterReplacing = !watch.expired();
    });
    token.reset();

    QUdpSocket sender;
    for (int i = 0; i < 20; ++i) {
        sender.writeDatagram(QByteArray::number(i), QHostAddress(QHostAddress::LocalHost), receiver.LocalPort());
    }
    ASSERT_TRUE(WaitUntil([&] { return first.size() + second.size() == 20; }, 3000));
    EXPECT_TRUE(aliveAfterReplacing);
    EXPECT_TRUE(watch.expired());
    ASSERT_EQ(first, std::vector<QByteArray>{"0"});
    for (int i = 1; i < 20; ++i) {
        EXPECT_EQ(second[static_cast<size_t>(i - 1)], QByteArray::number(i));
    }
}

// Gateway side: none. The event loop stays busy while a burst several times the system's default
// receive queue arrives; nothing of it is lost, and it is handed over in order once the loop runs.
TEST_F(DiscoveryNetns, ReceiveSocketKeepsABurstLargerThanTheSystemQueueWhileTheLoopIsBusy)
{
    CQNReceiveSocket receiver;
    ASSERT_TRUE(receiver.Open(0, 0));
    constexpr int count = 1000;
    const auto payload = [](int i) {
        return QByteArray::number(i).rightJustified(6, '0') + QByteArray(994, char('a' + i % 26));
    };
    ASSERT_GT(count * payload(0).size(), 2 * receiver.ReceiveBufferBytes());
    std::vector<QByteArray> delivered;
    receiver.SetHandler([&](const uint8_t* data, size_t length, uint32_t) {
        delivered.emplace_back(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    });

    QUdpSocket sender;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(
            sender.writeDatagram(payload(i), QHostAddress(QHostAddress::LocalHost), receiver.LocalPort()),
            payload(i).size());
        if (i % 20 == 19) {
            QThread::msleep(2);
        }
    }
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(WaitUntil([&] { return delivered.size() >= count; }, 5000)) << delivered.size();
    ASSERT_EQ(delivered.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(delivered[static_cast<size_t>(i)], payload(i)) << i;
    }
}

// Gateway side: none. Destroying the socket while datagrams are read and waiting for hand-over
// stops its reader at once and hands nothing to the handler afterwards; the port opens again.
TEST_F(DiscoveryNetns, ReceiveSocketStopsItsReaderWhenDestroyed)
{
    int handled = 0;
    auto receiver = std::make_unique<CQNReceiveSocket>();
    ASSERT_TRUE(receiver->Open(0));
    const uint16_t port = receiver->LocalPort();
    receiver->SetHandler([&](const uint8_t*, size_t, uint32_t) { ++handled; });
    QUdpSocket sender;
    for (int i = 0; i < 200; ++i) {
        sender.writeDatagram(QByteArray(100, 'x'), QHostAddress(QHostAddress::LocalHost), port);
    }
    QThread::msleep(100);
    QElapsedTimer elapsed;
    elapsed.start();
    receiver.reset();
    EXPECT_LT(elapsed.elapsed(), 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);

    CQNReceiveSocket again;
    EXPECT_TRUE(again.Open(port));
    again.Close();
    EXPECT_FALSE(again.IsOpen());
}

// Run as an ordinary user (the CTest entry drops root with setpriv); gateway side: none. With a
// receive buffer made small on purpose, a burst of status replies overflows the system's queue.
// Every reply is either in the table or counted as lost, and the list is told how many were lost.
TEST(DiscoveryNetnsOrdinaryUser, LostRepliesAreCountedAndShown)
{
    ASSERT_NE(::geteuid(), 0u) << "meant to run as an ordinary user, as an installer does";
    ScriptedPrompter prompter;
    FakeGatewayList list;
    FakeNetworkInformation network;
    RecordingSender requests;
    FixedClock clock;
    CQNReceiveSocket receiveSocket;
    CQuarnelView view{ViewSeams{requests, receiveSocket, clock, network, prompter}};
    view.SetGatewayList(&list);
    ASSERT_TRUE(receiveSocket.Open(REPLY_PORT, 4096));
    // An ordinary user cannot force a buffer past the system's ceiling, and 4 KiB was asked for.
    EXPECT_LT(view.SearchReceiveHealth().bufferBytes, 64 * 1024);

    constexpr int burst = 2000;
    QUdpSocket sender;
    for (int n = 0; n < burst; ++n) {
        const MacAddress mac{0x00, 0x20, 0x4A, 0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        const Bytes reply = V1StatusReply(mac, "Gateway " + std::to_string(n));
        sender.writeDatagram(reinterpret_cast<const char*>(reply.data()), static_cast<qint64>(reply.size()),
                             QHostAddress(QHostAddress::LocalHost), REPLY_PORT);
    }
    const auto accounted = [&] { return view.Devices().size() + view.SearchReceiveHealth().lostReplies; };
    ASSERT_TRUE(WaitUntil([&] { return accounted() >= burst; }, 5000)) << accounted();
    EXPECT_EQ(accounted(), static_cast<uint64_t>(burst));
    const uint64_t lost = view.SearchReceiveHealth().lostReplies;
    EXPECT_GT(lost, 0u) << "the burst did not overflow the small buffer; nothing was tested";

    view.OnRefreshTick();
    EXPECT_TRUE(list.notice.startsWith(QStringLiteral("%1 svar gik tabt - søg igen").arg(lost)))
        << list.notice.toStdString();
    EXPECT_TRUE(list.notice.contains("net.core.rmem_max")) << list.notice.toStdString();

    // A new search starts counting again.
    view.StartSearch();
    EXPECT_EQ(view.SearchReceiveHealth().lostReplies, 0u);
    EXPECT_TRUE(list.notice.isEmpty());
}

} // namespace
} // namespace quarnel::test
