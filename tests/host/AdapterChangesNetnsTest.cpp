#include "host/NetworkChanges.h"
#include "host/SystemNetworkInformation.h"
#include "support/WaitUntil.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <QString>
#include <string>

namespace quarnel {
namespace {

// The system's own signal and adapter list, while the test changes the private network's tool side
// as a docking station or a cable would.
struct AdapterChangesNetns : ::testing::Test
{
    AdapterChangesNetns()
    {
        EXPECT_TRUE(watch.Start(information->ReadAdapters().adapters,
                                [this](const AdapterList& list) { told.push_back(list.adapters); }));
    }

    static void Ip(const std::string& arguments)
    {
        ASSERT_EQ(std::system(("ip " + arguments).c_str()), 0) << arguments;
    }

    // The address the last list told gives the adapter `name`; empty when it is not listed, or not
    // usable for a search.
    std::string Usable(const std::string& name) const
    {
        if (told.empty()) {
            return {};
        }
        for (const NetworkAdapter& adapter : told.back()) {
            if (adapter.name == name && adapter.canBroadcast && adapter.info.address != "0.0.0.0") {
                return adapter.info.address;
            }
        }
        return {};
    }

    bool WaitFor(const std::string& name, const std::string& address)
    {
        return test::WaitUntil([&] { return Usable(name) == address; }, 5000);
    }

    const std::string tool = qEnvironmentVariable("QUARNEL_TOOL_IF1").toStdString();
    const std::string toolIp = qEnvironmentVariable("QUARNEL_TOOL_IP1").toStdString();
    std::unique_ptr<NetworkChangeSignal> signal = CreateSystemNetworkChangeSignal();
    std::unique_ptr<NetworkInformation> information = CreateSystemNetworkInformation();
    AdapterWatch watch{*signal, *information};
    std::vector<std::vector<NetworkAdapter>> told;
};

TEST_F(AdapterChangesNetns, CableOutAndInAgain)
{
    Ip("addr del " + toolIp + "/24 dev " + tool);
    Ip("link set " + tool + " down");
    ASSERT_TRUE(test::WaitUntil([&] { return !told.empty() && Usable(tool).empty(); }, 5000));
    Ip("link set " + tool + " up");
    Ip("addr add " + toolIp + "/24 dev " + tool);
    EXPECT_TRUE(WaitFor(tool, toolIp));
}

TEST_F(AdapterChangesNetns, NewAddressIsToldOncePerBurst)
{
    Ip("addr del " + toolIp + "/24 dev " + tool);
    Ip("addr add 192.0.2.77/24 dev " + tool);
    ASSERT_TRUE(WaitFor(tool, "192.0.2.77"));
    test::WaitUntil([] { return false; }, 800);
    EXPECT_EQ(told.size(), 1U) << "a burst of two changes was read more than once";
    Ip("addr del 192.0.2.77/24 dev " + tool);
    Ip("addr add " + toolIp + "/24 dev " + tool);
    EXPECT_TRUE(WaitFor(tool, toolIp));
}

TEST_F(AdapterChangesNetns, AdapterAddedAfterStartIsListed)
{
    // A pair of its own in the tool's namespace: it goes when the namespace does.
    Ip("link add qnlx0 type veth peer name qnlx1");
    Ip("addr add 203.0.113.1/24 dev qnlx0");
    Ip("link set qnlx1 up");
    Ip("link set qnlx0 up");
    EXPECT_TRUE(WaitFor("qnlx0", "203.0.113.1"));
    Ip("link del qnlx0");
    EXPECT_TRUE(test::WaitUntil([&] { return Usable("qnlx0").empty(); }, 5000));
}

} // namespace
} // namespace quarnel
