#include "support/ViewFixture.h"

#include <set>

namespace quarnel::test {
namespace {

constexpr uint32_t ETH0 = 2;
constexpr uint32_t ETH1 = 3;
constexpr uint32_t DOCK = 7;

MacAddress Mac(uint8_t last)
{
    return {0x00, 0x1A, 0x58, 0x00, 0x00, last};
}

NetworkAdapter Adapter(const char* name, const char* address, uint32_t index)
{
    NetworkAdapter adapter = FakeNetworkInformation::Adapter(name, address);
    adapter.info.interfaceIndex = index;
    return adapter;
}

// eth0 (chosen) and eth1, searched once; the system's list then changes under the view.
class AdapterChanges : public ViewFixture
{
protected:
    AdapterChanges()
    {
        network.adapters.adapters = {Adapter("eth0", "192.0.2.1", ETH0),
                                     Adapter("eth1", "198.51.100.1", ETH1)};
        view.ReadPcInformation();
        view.StartSearch();
        sender.sent.clear();
    }

    void ReplyOn(uint32_t interfaceIndex, uint8_t gateway)
    {
        receiveSource.Deliver(V1StatusReply(Mac(gateway), "gw" + std::to_string(gateway)), interfaceIndex);
    }

    std::set<std::string> SentFrom() const
    {
        std::set<std::string> from;
        for (const auto& sent : sender.sent) {
            from.insert(sent.adapter.address);
        }
        return from;
    }
};

// Unplugged and address lost look the same to the user: the rows stay, greyed, the title says
// why, nothing goes out from it; back again, it searches by itself under its old number.
TEST_F(AdapterChanges, ChosenAdapterGoneThenBack)
{
    const std::vector<std::pair<const char*, std::vector<NetworkAdapter>>> gone = {
        {"removed", {Adapter("eth1", "198.51.100.1", ETH1)}},
        {"no address", {Adapter("eth0", "0.0.0.0", ETH0), Adapter("eth1", "198.51.100.1", ETH1)}},
    };
    for (const auto& [why, adapters] : gone) {
        SCOPED_TRACE(why);
        ReplyOn(ETH0, 1);
        view.OnRefreshTick();
        ASSERT_EQ(view.Devices().size(), 1U);
        const int clears = list.clears;

        view.OnAdaptersChanged(adapters);
        EXPECT_FALSE(list.rowsCurrent);
        EXPECT_EQ(list.title, QStringLiteral("Netværkskortet eth0 er ikke tilsluttet"));
        EXPECT_EQ(list.clears, clears);
        EXPECT_EQ(view.Devices().size(), 1U);
        EXPECT_FALSE(view.GetChosenAdapter());
        EXPECT_FALSE(view.IsAdapterPresent(0));
        EXPECT_TRUE(sender.sent.empty());

        // A reply already on its way still counts, and a reply's stamp does not hide the reason.
        ReplyOn(ETH0, 2);
        view.OnRefreshTick();
        EXPECT_EQ(view.Devices().size(), 2U);
        EXPECT_EQ(list.title, QStringLiteral("Netværkskortet eth0 er ikke tilsluttet"));
        // A search from the menu goes out on the adapters that exist only.
        view.StartSearch();
        EXPECT_EQ(SentFrom(), std::set<std::string>{"198.51.100.1"});
        sender.sent.clear();

        view.OnAdaptersChanged({Adapter("eth0", "192.0.2.1", ETH0), Adapter("eth1", "198.51.100.1", ETH1)});
        EXPECT_TRUE(list.rowsCurrent);
        EXPECT_EQ(list.title, QStringLiteral("Gateways"));
        EXPECT_EQ(view.ChosenAdapterIndex(), 0);
        ASSERT_TRUE(view.GetChosenAdapter());
        EXPECT_EQ(SentFrom(), (std::set<std::string>{"192.0.2.1", "198.51.100.1"}))
            << "no search on its return";
        sender.sent.clear();
    }
}

TEST_F(AdapterChanges, ChoosingAnotherAdapterWhileTheChosenIsGoneMakesTheListCurrent)
{
    view.OnAdaptersChanged({Adapter("eth1", "198.51.100.1", ETH1)});
    ASSERT_FALSE(list.rowsCurrent);
    view.OnAdapterChanged(1);
    EXPECT_TRUE(list.rowsCurrent);
    EXPECT_EQ(list.title, QStringLiteral("Gateways"));
    EXPECT_EQ(SentFrom(), std::set<std::string>{"198.51.100.1"});
    // Choosing the gone one again sends nothing from it and says why.
    sender.sent.clear();
    view.OnAdapterChanged(0);
    EXPECT_FALSE(list.rowsCurrent);
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(AdapterChanges, PcInformationFollowsTheChosenAdapter)
{
    int shown = 0;
    QObject::connect(&view, &CQuarnelView::AdapterShown, [&shown] { ++shown; });
    ReplyOn(ETH0, 1);
    view.OnRefreshTick();

    // Another adapter's new address: nothing the user sees changes, no search.
    view.OnAdaptersChanged({Adapter("eth0", "192.0.2.1", ETH0), Adapter("eth1", "198.51.100.9", ETH1)});
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(view.Adapters().at(1).info.address, "198.51.100.9");

    // The chosen one's new gateway: shown, no search (it is still on the same network).
    NetworkAdapter routed = Adapter("eth0", "192.0.2.1", ETH0);
    routed.info.gateway = "192.0.2.254";
    view.OnAdaptersChanged({routed, Adapter("eth1", "198.51.100.9", ETH1)});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view.ShownAdapter().gateway, "192.0.2.254");
    EXPECT_TRUE(sender.sent.empty());

    // Its new address: shown, and searched from there.
    routed.info.address = "192.0.2.50";
    view.OnAdaptersChanged({routed, Adapter("eth1", "198.51.100.9", ETH1)});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(view.ShownAdapter().address, "192.0.2.50");
    EXPECT_TRUE(SentFrom().contains("192.0.2.50"));
}

TEST_F(AdapterChanges, NewAdapterIsSearchedWhenTheChosenFoundNoneAndOffered)
{
    view.OnAdaptersChanged({Adapter("eth0", "192.0.2.1", ETH0), Adapter("eth1", "198.51.100.1", ETH1),
                            Adapter("dock", "10.0.0.5", DOCK)});
    ASSERT_EQ(view.Adapters().size(), 3U);
    EXPECT_EQ(view.Adapters().at(2).name, "dock");
    EXPECT_TRUE(SentFrom().contains("10.0.0.5"));
    ReplyOn(DOCK, 1);
    view.OnRefreshTick();
    EXPECT_EQ(view.GatewayCount(2), 1U);
    EXPECT_EQ(view.AdapterOffer(), 2);
}

TEST_F(AdapterChanges, NewAdapterLeavesAListWithGatewaysAlone)
{
    ReplyOn(ETH0, 1);
    view.OnRefreshTick();
    const int clears = list.clears;
    view.OnAdaptersChanged({Adapter("eth0", "192.0.2.1", ETH0), Adapter("eth1", "198.51.100.1", ETH1),
                            Adapter("dock", "10.0.0.5", DOCK)});
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(list.clears, clears);
    EXPECT_EQ(view.Devices().size(), 1U);
    // An adapter without an address gets no number, as at start-up.
    view.OnAdaptersChanged({Adapter("eth0", "192.0.2.1", ETH0), Adapter("eth1", "198.51.100.1", ETH1),
                            Adapter("dock", "10.0.0.5", DOCK), Adapter("wlan0", "0.0.0.0", 9)});
    EXPECT_EQ(view.Adapters().size(), 3U);
}

} // namespace
} // namespace quarnel::test
