/*
 * Tests AdapterWatch against a fake change signal and a fake adapter reader, with a 60 ms quiet
 * period. Each poke stands for a system change notice. reads counts how often the watch asks for
 * the adapter list, and told holds every list the watch passed to its callback. Start hands the
 * watch the baseline list it compares against, and Settle runs the event loop past any pending
 * quiet period.
 */
#include "host/NetworkChanges.h"
#include "support/FakeNetworkChangeSignal.h"
#include "support/FakeNetworkInformation.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>

namespace quarnel {
namespace {

using test::FakeNetworkChangeSignal;
using test::FakeNetworkInformation;
using namespace std::chrono_literals;

struct WatchFixture : ::testing::Test
{
    // Short so the tests run quickly; Settle waits four times this by default.
    static constexpr auto QUIET = 60ms;

    WatchFixture()
    {
        information.adapters.adapters = {FakeNetworkInformation::Adapter("eth0", "192.168.1.10")};
        // The fake calls this hook on each read, which is how the tests count reads apart from
        // reports.
        information.onReadAdapters = [this] { ++reads; };
    }

    void Start()
    {
        ASSERT_TRUE(watch.Start(information.adapters.adapters,
                                [this](const AdapterList& list) { told.push_back(list.adapters); }));
    }

    // Runs the event loop for `ms`, long enough for any pending quiet period to end.
    static void Settle(std::chrono::milliseconds ms = 4 * QUIET)
    {
        // The predicate never holds, so this always runs for the full time while events are
        // processed.
        test::WaitUntil([] { return false; }, static_cast<int>(ms.count()));
    }

    FakeNetworkChangeSignal signal;
    FakeNetworkInformation information;
    AdapterWatch watch{signal, information, QUIET};
    int reads = 0;
    std::vector<std::vector<NetworkAdapter>> told;
};

TEST_F(WatchFixture, BurstIsReadOnceAfterItsQuiet)
{
    Start();
    information.adapters.adapters.push_back(FakeNetworkInformation::Adapter("enx0", "10.0.0.5"));
    QElapsedTimer elapsed;
    elapsed.start();
    // A docking station's announcements, closer together than the quiet period.
    for (int i = 0; i < 5; ++i) {
        signal.poke();
        // Waits 20 ms, a third of the quiet period, so each poke arrives before the previous quiet
        // period can end.
        test::WaitUntil([] { return false; }, static_cast<int>(QUIET.count() / 3));
    }
    // Five pokes 20 ms apart must not cause any read while they keep coming.
    EXPECT_EQ(reads, 0) << "read before the burst was over";
    ASSERT_TRUE(test::WaitUntil([&] { return !told.empty(); }, 2000));
    // The report comes no sooner than one quiet period after the first poke.
    EXPECT_GE(elapsed.elapsed(), QUIET.count());
    Settle();
    // Five pokes, one read.
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0], information.adapters.adapters);
}

TEST_F(WatchFixture, UnchangedListIsNotTold)
{
    Start();
    signal.poke();
    Settle();
    // The list is read, but since it equals the one Start was given, nothing is reported.
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(told.empty());
}

// Each difference a person would see: address, netmask, gateway, description, a link gone down,
// and the adapter gone.
TEST_F(WatchFixture, EveryDifferenceIsTold)
{
    Start();
    const std::vector<std::function<void(std::vector<NetworkAdapter>&)>> edits = {
        [](auto& a) { a[0].info.address = "192.168.1.11"; },
        [](auto& a) { a[0].info.netmask = "255.255.0.0"; },
        [](auto& a) { a[0].info.gateway = "192.168.1.1"; },
        [](auto& a) { a[0].info.description = "Dock"; },
        [](auto& a) { a[0].canBroadcast = false; },
        [](auto& a) { a.clear(); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i](information.adapters.adapters);
        signal.poke();
        // Each edit must add exactly one report, so after edit i there are i + 1 lists, each equal
        // to the list as edited.
        ASSERT_TRUE(test::WaitUntil([&] { return told.size() == i + 1; }, 2000)) << "edit " << i;
        EXPECT_EQ(told.back(), information.adapters.adapters) << "edit " << i;
    }
}

// A change between the caller's own read and Start is still told.
TEST_F(WatchFixture, ComparesWithTheListStartWasGiven)
{
    const auto before = information.adapters.adapters;
    information.adapters.adapters[0].info.address = "192.168.1.99";
    // Start gets the list from before the address changed, so the first read differs from it even
    // though no edit follows Start.
    ASSERT_TRUE(watch.Start(before, [this](const AdapterList& list) { told.push_back(list.adapters); }));
    signal.poke();
    ASSERT_TRUE(test::WaitUntil([&] { return !told.empty(); }, 2000));
    EXPECT_EQ(told[0][0].info.address, "192.168.1.99");
}

TEST_F(WatchFixture, SignalThatCannotStartIsReported)
{
    signal.startable = false;
    // Start answers false when the signal cannot start; the empty list and callback are never
    // used.
    EXPECT_FALSE(watch.Start({}, [](const AdapterList&) {}));
}

} // namespace
} // namespace quarnel
