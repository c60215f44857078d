#include "device/V1Messages.h"
#include "support/ViewFixture.h"

#include <set>
#include <tuple>
#include <utility>

namespace quarnel::test {
namespace {

// The system's numbers of the three adapters the PC of these tests has.
constexpr uint32_t ETH0 = 2;
constexpr uint32_t ETH1 = 3;
constexpr uint32_t ETH2 = 5;
constexpr uint32_t NOT_AN_ADAPTER = 99;

MacAddress Mac(uint8_t last)
{
    return {0x00, 0x1A, 0x58, 0x00, 0x00, last};
}

NetworkAdapter AdapterWithIndex(const char* name, const char* address, uint32_t index, bool canBroadcast = true)
{
    NetworkAdapter adapter = FakeNetworkInformation::Adapter(name, address);
    adapter.info.interfaceIndex = index;
    adapter.canBroadcast = canBroadcast;
    return adapter;
}

// Three adapters, eth0 chosen as at start-up; replies come in with the adapter they arrived on.
class AdapterChoice : public ViewFixture
{
protected:
    AdapterChoice()
    {
        network.adapters.adapters = {AdapterWithIndex("eth0", "192.0.2.1", ETH0),
                                     AdapterWithIndex("eth1", "198.51.100.1", ETH1),
                                     AdapterWithIndex("eth2", "203.0.113.1", ETH2)};
        view.ReadPcInformation();
        view.StartSearch();
    }

    void ReplyOn(uint32_t interfaceIndex, uint8_t gateway)
    {
        const Bytes reply = V1StatusReply(Mac(gateway), "gw" + std::to_string(gateway));
        receiveSource.Deliver(reply, interfaceIndex);
    }

    std::vector<size_t> Counts() const
    {
        return {view.GatewayCount(0), view.GatewayCount(1), view.GatewayCount(2)};
    }
};

TEST_F(ViewFixture, SearchGoesOutOnEveryAdapterThatCanBroadcastOncePerRequest)
{
    network.adapters.adapters = {AdapterWithIndex("eth0", "192.0.2.1", ETH0),
                                 AdapterWithIndex("wlan0", "10.1.1.1", 4, false), // down
                                 AdapterWithIndex("eth1", "198.51.100.1", ETH1),
                                 FakeNetworkInformation::Adapter("eth2", "0.0.0.0")};
    view.ReadPcInformation();
    sender.sent.clear();
    pauses.clear();
    view.StartSearch();

    std::vector<std::pair<std::string, uint32_t>> from;
    for (const auto& sent : sender.sent) {
        from.emplace_back(sent.adapter.address, sent.adapter.interfaceIndex);
    }
    using From = std::vector<std::pair<std::string, uint32_t>>;
    EXPECT_EQ(from, (From{{"192.0.2.1", ETH0}, {"198.51.100.1", ETH1}, {"192.0.2.1", ETH0}, {"198.51.100.1", ETH1}}));
    ASSERT_EQ(sender.sent.size(), 4u);
    EXPECT_EQ(sender.sent[0].bytes, sender.sent[1].bytes); // the v2 request on each adapter
    EXPECT_EQ(sender.sent[2].bytes, BuildV1Frame(V1_STATUS_REQUEST, BROADCAST_MAC, nullptr, 0));
    EXPECT_EQ(sender.sent[3].bytes, sender.sent[2].bytes);
    EXPECT_EQ(pauses, std::vector<int>{25}); // one pause, not one per adapter

    // A down adapter chosen by the user is still searched, as it always was.
    sender.sent.clear();
    view.OnAdapterChanged(1);
    ASSERT_EQ(sender.sent.size(), 6u);
    EXPECT_EQ(sender.sent[0].adapter.address, "10.1.1.1");
}

// A PC with more adapters than a 64-bit mask has bits (containers, bridges, VPNs): the last one
// is searched, and its gateway counts there and is listed with its name.
TEST_F(ViewFixture, AGatewayOnTheSeventiethAdapterCountsThere)
{
    network.adapters.adapters.clear();
    for (uint32_t n = 1; n <= 70; ++n) {
        const std::string address = "10.0." + std::to_string(n) + ".1";
        network.adapters.adapters.push_back(AdapterWithIndex(("veth" + std::to_string(n)).c_str(),
                                                             address.c_str(), 100 + n));
    }
    view.ReadPcInformation();
    sender.sent.clear();
    view.StartSearch();
    EXPECT_EQ(sender.sent.size(), 140u);

    const MacAddress mac = Mac(70);
    receiveSource.Deliver(V1StatusReply(mac, "last"), 170);
    receiveSource.Deliver(V1StatusReply(mac, "last"), 101);
    EXPECT_EQ(view.GatewayCount(69), 1u);
    EXPECT_EQ(view.GatewayCount(0), 1u);
    EXPECT_EQ(view.AnsweredOn(KeyOf(mac)), (std::vector<int>{0, 69}));
    EXPECT_EQ(view.AnswerAdapter(KeyOf(mac)), 0);
    view.SwitchAdapter(69);
    EXPECT_EQ(view.AnswerAdapter(KeyOf(mac)), 69);
}

struct ChoiceCase
{
    const char* name;
    std::vector<std::pair<uint32_t, uint8_t>> replies; // (arrival adapter, gateway)
    std::vector<size_t> counts;                          // gateways per adapter number
    std::optional<int> offer;                            // with eth0 chosen
    int afterStartUp;                                    // the adapter chosen by the start-up rule
};

class StartUpChoice : public AdapterChoice, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(StartUpChoice, OffersAndChoosesByWhereTheGatewaysAnswered)
{
    for (const auto& [adapter, gateway] : GetParam().replies) {
        ReplyOn(adapter, gateway);
    }
    EXPECT_EQ(Counts(), GetParam().counts);
    EXPECT_EQ(view.AdapterOffer(), GetParam().offer);

    const bool switched = view.ApplyStartUpChoice();
    EXPECT_EQ(view.ChosenAdapterIndex(), GetParam().afterStartUp);
    EXPECT_EQ(switched, GetParam().afterStartUp != 0);
    if (switched) {
        // The list now is the new adapter's, without a new search.
        EXPECT_EQ(view.ShownAdapter().address, view.Adapters().at(GetParam().afterStartUp).info.address);
        EXPECT_FALSE(view.AdapterOffer());
        EXPECT_EQ(list.clears, 1);
        EXPECT_EQ(list.rebuilds, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpChoice,
    ::testing::Values(
        ChoiceCase{"ChosenFoundSome", {{ETH0, 1}, {ETH1, 2}, {ETH1, 3}}, {1, 2, 0}, std::nullopt, 0},
        ChoiceCase{"OnlyTheSecondFoundSome", {{ETH1, 1}, {ETH1, 2}}, {0, 2, 0}, 1, 1},
        ChoiceCase{"TwoOthersFoundSome", {{ETH1, 1}, {ETH2, 2}, {ETH2, 3}}, {0, 1, 2}, 2, 0},
        ChoiceCase{"TwoOthersEqual", {{ETH2, 1}, {ETH1, 2}}, {0, 1, 1}, 1, 0},
        ChoiceCase{"NoneAnywhere", {}, {0, 0, 0}, std::nullopt, 0},
        // Bridged: one gateway heard on two other adapters is still two adapters with gateways.
        ChoiceCase{"OneGatewayOnTwoOthers", {{ETH1, 1}, {ETH2, 1}}, {0, 1, 1}, 1, 0},
        ChoiceCase{"AgainOnTheSameAdapterCountsOnce", {{ETH2, 1}, {ETH2, 1}}, {0, 0, 1}, 2, 2},
        // The system did not say: the chosen one. It named an adapter the view does not know
        // (loopback, one that appeared after start-up): no adapter's, least of all the chosen one's.
        ChoiceCase{"UnknownArrivalIsNoAdaptersGateway", {{0, 1}, {NOT_AN_ADAPTER, 2}}, {1, 0, 0}, std::nullopt, 0}),
    [](const ::testing::TestParamInfo<ChoiceCase>& c) { return std::string(c.param.name); });

TEST_F(AdapterChoice, TheListIsTheChosenAdaptersAndABridgedGatewayIsStoredOnce)
{
    ReplyOn(ETH0, 1);
    ReplyOn(ETH1, 2);
    ReplyOn(ETH1, 3);
    ReplyOn(ETH0, 3); // bridged: heard on both

    EXPECT_EQ(view.Devices().size(), 3u);
    EXPECT_FALSE(view.ChosenAdapterHasAll());
    const GatewayKey one = KeyOf(Mac(1));
    const GatewayKey two = KeyOf(Mac(2));
    const GatewayKey bridged = KeyOf(Mac(3));
    EXPECT_TRUE(view.IsOnChosenAdapter(one));
    EXPECT_FALSE(view.IsOnChosenAdapter(two));
    EXPECT_TRUE(view.IsOnChosenAdapter(bridged));
    EXPECT_EQ(view.AnswerAdapter(bridged), 0); // under the chosen adapter
    EXPECT_EQ(view.AnswerAdapter(two), 1);

    view.SwitchAdapter(1);
    EXPECT_FALSE(view.IsOnChosenAdapter(one));
    EXPECT_TRUE(view.IsOnChosenAdapter(two));
    EXPECT_EQ(view.AnswerAdapter(bridged), 1);
    EXPECT_EQ(view.AnswerAdapter(one), 0);

    // A new search forgets where they were.
    view.StartSearch();
    EXPECT_EQ(Counts(), (std::vector<size_t>{0, 0, 0}));
    EXPECT_TRUE(view.ChosenAdapterHasAll());
}

TEST_F(AdapterChoice, RequestsToAGatewayGoOutOnTheAdapterItAnsweredOn)
{
    ReplyOn(ETH2, 7);
    list.selectedKey = KeyOf(Mac(7));
    sender.sent.clear();
    const auto query = BuildV1PasswordQuery();
    view.SendToGateway(Mac(7), query.data(), query.size());
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].adapter.address, "203.0.113.1");
    EXPECT_EQ(sender.sent[0].adapter.interfaceIndex, ETH2);

    // Stored again by hand (as the command line does before it configures), it stays there.
    view.AddOrReplaceDevice(view.Devices().at(KeyOf(Mac(7)))->Clone());
    EXPECT_EQ(view.AnswerAdapter(KeyOf(Mac(7))), 2);
}

// One MAC address heard on several adapters: what each heard is kept, the table shows what the
// adapter its requests go out on heard, and different values on different adapters are flagged.
struct HeardCase
{
    const char* name;
    std::vector<std::tuple<uint32_t, std::string, uint32_t>> replies; // (arrival, description, uptime)
    std::string shown;                                                 // with eth0 chosen
    std::vector<int> disagreeing;
    std::string shownOnEth1; // after switching to eth1
};

class HeardOnAdapters : public AdapterChoice, public ::testing::WithParamInterface<HeardCase>
{
};

TEST_P(HeardOnAdapters, TableShowsTheSendingAdaptersRecord)
{
    const GatewayKey key = KeyOf(Mac(1));
    for (const auto& [arrival, description, uptime] : GetParam().replies) {
        receiveSource.Deliver(V1StatusReply(Mac(1), description, uptime), arrival);
    }
    ASSERT_EQ(view.Devices().size(), 1u);
    EXPECT_EQ(view.Devices().at(key)->m_description, GetParam().shown);
    EXPECT_EQ(view.DisagreeingAdapters(key), GetParam().disagreeing);
    EXPECT_EQ(view.DisagreeingKeys().size(), GetParam().disagreeing.empty() ? 0u : 1u);

    const uint64_t revision = view.DeviceRevision(key);
    view.SwitchAdapter(1);
    EXPECT_EQ(view.Devices().at(key)->m_description, GetParam().shownOnEth1);
    std::set<uint32_t> arrivals;
    for (const auto& reply : GetParam().replies) {
        arrivals.insert(std::get<0>(reply));
    }
    if (arrivals.size() > 1) {
        EXPECT_NE(view.DeviceRevision(key), revision) << "the row is made again from the other record";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeardOnAdapters,
    ::testing::Values(
        HeardCase{"OneAdapter", {{ETH0, "real", 60}, {ETH0, "again", 61}}, "again", {}, "again"},
        HeardCase{"BridgeWithTheSameValues", {{ETH0, "real", 60}, {ETH1, "real", 61}}, "real", {}, "real"},
        HeardCase{"OtherValuesOnAnotherAdapter",
                  {{ETH0, "real", 60}, {ETH1, "impostor", 60}, {ETH0, "real", 62}},
                  "real",
                  {0, 1},
                  "impostor"},
        HeardCase{"OnlyElsewhereFirst", {{ETH1, "impostor", 60}, {ETH0, "real", 60}}, "real", {0, 1}, "impostor"},
        HeardCase{"NotOnTheChosenAdapter", {{ETH2, "b", 60}, {ETH1, "a", 60}}, "a", {1, 2}, "a"},
        // An adapter the view does not know is not the chosen one either.
        HeardCase{"UnknownAdapter", {{ETH0, "real", 60}, {NOT_AN_ADAPTER, "other", 60}}, "real", {-1, 0}, "real"}),
    [](const ::testing::TestParamInfo<HeardCase>& c) { return std::string(c.param.name); });

TEST_F(AdapterChoice, AnExchangeTakesOnlyWhatArrivesOnItsGatewaysAdapter)
{
    receiveSource.Deliver(V1StatusReply(Mac(1), "real"), ETH1);
    std::vector<Bytes> frames;
    FrameSubscription subscription = view.SubscribeGateway(
        Mac(1), [&frames](const uint8_t* frame, size_t length) { frames.emplace_back(frame, frame + length); });

    const Bytes answer = V1Frame(V1_ANSWER, Mac(1), {'G'});
    receiveSource.Deliver(answer, ETH0);
    receiveSource.Deliver(answer, NOT_AN_ADAPTER);
    EXPECT_TRUE(frames.empty()) << "answers heard elsewhere come from another device";
    receiveSource.Deliver(V1StatusReply(Mac(1), "impostor"), ETH0);
    EXPECT_EQ(view.DisagreeingAdapters(KeyOf(Mac(1))), (std::vector<int>{0, 1})) << "still reaches the list";
    receiveSource.Deliver(answer, ETH1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], answer);

    // Frames to it go out where it was heard when the exchange started, even though the chosen
    // adapter heard it too now.
    sender.sent.clear();
    ASSERT_TRUE(view.SendToGateway(Mac(1), answer.data(), answer.size()));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].adapter.interfaceIndex, ETH1);
}

TEST_F(AdapterChoice, CountsAreToldAtTheRefreshTickAfterTheyChange)
{
    int told = 0;
    QObject::connect(&view, &CQuarnelView::GatewayCountsChanged, [&] { ++told; });
    ReplyOn(ETH1, 1);
    ReplyOn(ETH1, 2);
    EXPECT_EQ(told, 0);
    view.OnRefreshTick();
    EXPECT_EQ(told, 1);
    ReplyOn(ETH1, 2); // again: no new count
    view.OnRefreshTick();
    EXPECT_EQ(told, 1);
}

} // namespace
} // namespace quarnel::test
