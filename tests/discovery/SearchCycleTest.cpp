/*
 * Checks a search cycle. StartSearch empties the table and the list, sends a v2 request and then a
 * v1 request from the chosen adapter with one pause of 25 between them, and arms the refresh and
 * no-answer timers. When no adapter is chosen, nothing is sent but the warning still comes. A late
 * reply is still listed, the no-answer timer fires once after about three seconds, the refresh
 * tick rebuilds only a dirty list, and the progress dialog appears after both requests are out.
 */
#include "device/V1Messages.h"
#include "support/ViewFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quarnel::test {
namespace {

const MacAddress MAC_A{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// Compared byte for byte with what the fake sender recorded.
const Bytes V2_SEARCH_REQUEST = {0xF3, 0xF5, 0x02, 0x06, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0x11, 0x30, 0x00, 0x01, 0x01};
const Bytes V1_SEARCH_REQUEST = {0xF3, 0xF4, 0x00, 0x00, 0x05, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The expected warning, with CRLF line breaks.
const QString NO_ANSWER_TEXT = QString::fromUtf8(
    "Ingen svar fra gateway.\r\n\r\n"
    "Enheder der skal opsættes via Quarnel, skal sidde på samme subnet som denne computer.\r\n\r\n"
    "Vær sikker på, der er valgt det rigtige netkort i drop-down listen på forsiden.\r\n"
    "Tjek også, at der er åbnet i firewallen for indgående data via UDP-protokollen.");

TEST_F(ViewFixture, SearchSendsV2ThenPausesThenV1FromTheChosenAdapter)
{
    // An old record is listed first, so that StartSearch can be seen to empty the table.
    Receive(V1StatusReply(MAC_A, "old"));
    view.StartSearch();

    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[0].bytes, V2_SEARCH_REQUEST);
    EXPECT_EQ(sender.sent[1].bytes, V1_SEARCH_REQUEST);
    EXPECT_EQ(sender.sent[0].adapter.address, "192.0.2.1");
    EXPECT_EQ(sender.sent[1].adapter.address, "192.0.2.1");
    EXPECT_EQ(pauses, std::vector<int>{25});
    EXPECT_TRUE(view.Devices().empty());
    EXPECT_EQ(list.clears, 1);
    EXPECT_TRUE(view.IsRefreshTimerActive());
    EXPECT_TRUE(view.IsNoAnswerTimerActive());
}

TEST_F(ViewFixture, SearchWithoutAdapterSendsNothingButWarnsLater)
{
    // The only adapter has the all-zero address, so none is chosen after the read.
    network.adapters.adapters = {FakeNetworkInformation::Adapter("eth0", "0.0.0.0")};
    view.ReadPcInformation();
    view.StartSearch();

    EXPECT_TRUE(sender.sent.empty());
    ASSERT_TRUE(view.IsNoAnswerTimerActive());
    // The timeout handler is called directly instead of waiting for the timer.
    view.OnNoAnswerTimeout();
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].text, NO_ANSWER_TEXT);
    EXPECT_EQ(prompter.Shown()[0].caption, QStringLiteral("Ingen forbindelse"));
    EXPECT_EQ(prompter.Shown()[0].icon, PromptIcon::Warning);
    EXPECT_FALSE(view.IsNoAnswerTimerActive());
}

TEST_F(ViewFixture, ReplyAfterTheNoAnswerMessageIsStillAccepted)
{
    view.StartSearch();
    view.OnNoAnswerTimeout();
    // The reply is listed after the warning, and no second prompt follows.
    Receive(V1StatusReply(MAC_A, "late"));
    EXPECT_EQ(Descriptions(), std::vector<std::string>{"late"});
    EXPECT_EQ(prompter.Shown().size(), 1u);
}

TEST_F(ViewFixture, NoAnswerTimerIsOneShotAndElapsesAfterThreeSeconds)
{
    view.StartSearch();
    QElapsedTimer elapsed;
    elapsed.start();
    // Runs the real event loop in 50 ms steps for at most 5 s and stops at the first prompt; the
    // lower bound of 2900 ms allows for timer slack.
    while (prompter.Shown().empty() && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_GE(elapsed.elapsed(), 2900);
    EXPECT_FALSE(view.IsNoAnswerTimerActive());
}

TEST_F(ViewFixture, RefreshTickRebuildsOnlyWhenSomethingArrived)
{
    view.OnRefreshTick();
    EXPECT_EQ(list.rebuilds, 0);
    // Marks the list dirty, though no record changes.
    Receive(Bytes{0x42}); // even a datagram that changes nothing
    Receive(V1StatusReply(MAC_A, "a"));
    view.OnRefreshTick();
    // The first tick rebuilds and clears the dirty flag, and the second finds nothing to do, so
    // there is one rebuild.
    view.OnRefreshTick();
    EXPECT_EQ(list.rebuilds, 1);
    EXPECT_FALSE(view.IsListDirty());
}

TEST_F(ViewFixture, SearchWithProgressClearsSearchesThenShowsTheDialog)
{
    std::vector<size_t> sentWhenShown;
    // Records how many sends had been made when the dialog appeared; 2 means both requests were
    // out first. This path clears the list twice, against once for StartSearch.
    view.SetProgressDialog([&] { sentWhenShown.push_back(sender.sent.size()); });
    view.StartSearchWithProgress();
    EXPECT_EQ(sentWhenShown, std::vector<size_t>{2});
    EXPECT_EQ(list.clears, 2);
}

} // namespace
} // namespace quarnel::test
