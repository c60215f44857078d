/*
 * Tests ReadPcInformation and adapter choice through the fake network information. Adapters
 * without an address are left out of the list, and choosing an adapter shows it, emits
 * AdapterShown, runs the progress dialog and starts a new search. Failures to list adapters show
 * one message and leave no adapters chosen. Name and domain fall back when missing, and DNS
 * servers are read each time they are asked for.
 */
#include "support/ViewFixture.h"

namespace quarnel::test {
namespace {

using Adapter = FakeNetworkInformation;

TEST_F(ViewFixture, AdaptersWithoutAddressGetNoNumberAndTheRestMoveUp)
{
    // eth1 has the all-zero address, so it is left out, and eth2 moves up to index 1; the first
    // adapter that remains is chosen without any prompt.
    network.adapters.adapters = {Adapter::Adapter("eth0", "192.0.2.1"), Adapter::Adapter("eth1", "0.0.0.0"),
                                 Adapter::Adapter("eth2", "198.51.100.1")};
    view.ReadPcInformation();

    ASSERT_EQ(view.Adapters().size(), 2u);
    EXPECT_EQ(view.Adapters().at(0).name, "eth0");
    EXPECT_EQ(view.Adapters().at(1).name, "eth2");
    EXPECT_EQ(view.ChosenAdapterIndex(), 0);
    EXPECT_TRUE(prompter.Shown().empty());
}

TEST_F(ViewFixture, ChoosingAnotherAdapterShowsItAndSearchesThroughIt)
{
    network.adapters.adapters = {Adapter::Adapter("eth0", "192.0.2.1"),
                                 Adapter::Adapter("eth1", "198.51.100.1", "255.255.255.0", "198.51.100.254")};
    view.ReadPcInformation();
    int shown = 0;
    int progress = 0;
    // Counters for the AdapterShown signal and the progress callback, each expected to fire once.
    QObject::connect(&view, &CQuarnelView::AdapterShown, [&] { ++shown; });
    view.SetProgressDialog([&] { ++progress; });

    view.OnAdapterChanged(1);

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(view.ShownAdapter().address, "198.51.100.1");
    EXPECT_EQ(view.ShownAdapter().gateway, "198.51.100.254");
    // Every search goes out on both adapters; the new choice decides what the list shows.
    ASSERT_EQ(sender.sent.size(), 4u);
    // The odd entries, the second send of each pair, go out on the newly chosen adapter.
    EXPECT_EQ(sender.sent[1].adapter.address, "198.51.100.1");
    EXPECT_EQ(sender.sent[3].adapter.address, "198.51.100.1");
    EXPECT_EQ(view.ChosenAdapterIndex(), 1);
}

TEST_F(ViewFixture, ChoosingNoAdapterDoesNothing)
{
    // An index past the adapter list leaves no adapter chosen or shown and sends nothing.
    view.OnAdapterChanged(7);
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_FALSE(view.GetChosenAdapter());
    EXPECT_EQ(view.ShownAdapter().address, "");
}

struct FailureCase
{
    const char* name;
    // status and code are what the fake adapter query returns; pcInformationRead says whether the
    // domain is still read after the failure.
    AdapterListStatus status;
    int code;
    const char* message;
    bool pcInformationRead;
};

class AdapterFailureTest : public ViewFixture, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(AdapterFailureTest, ShowsTheMessageAndReadsWhatStillCanBeRead)
{
    // The fake returns one usable adapter along with the failure, yet the list must stay empty: a
    // failure status discards what came with it.
    network.adapters = {GetParam().status, GetParam().code, {Adapter::Adapter("eth0", "192.0.2.1")}};
    network.dnsDomain = "example.test";
    // Earlier prompts are cleared, so only the message from this read is counted.
    prompter.Clear();
    view.ReadPcInformation();

    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(prompter.Shown()[0].caption, QString());
    EXPECT_TRUE(view.Adapters().empty());
    EXPECT_FALSE(view.GetChosenAdapter());
    // The two memory failures stop before the domain is read; Failed and Exception still read it.
    EXPECT_EQ(view.DomainText(), GetParam().pcInformationRead ? QStringLiteral("example.test") : QString());
}

// The Failed and Exception messages carry the returned code.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdapterFailureTest,
    ::testing::Values(
        FailureCase{"NoMemory", AdapterListStatus::NoMemory, 0, "Fejl ved allokering af hukommelse", false},
        FailureCase{"NoMemoryRetry", AdapterListStatus::NoMemoryRetry, 0,
                    "Fejl ved allokering af hukommelse (2)", false},
        FailureCase{"Failed", AdapterListStatus::Failed, 97, "GetAdaptersInfo returned 97", true},
        FailureCase{"Exception", AdapterListStatus::Exception, 12,
                    "Exception fanget i GetAdaptersInfo - GetLastError: 12", true}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST_F(ViewFixture, PcNameAndDomainWithTheirFallbacks)
{
    // Without a computer name the placeholder is shown, and an empty DNS domain falls back to the
    // NetBIOS name.
    network.computerName.reset();
    network.dnsDomain = "";
    network.netBiosName = "WORKBENCH";
    view.ReadPcInformation();
    EXPECT_EQ(view.PcName(), QStringLiteral("<--Navn ukendt-->"));
    EXPECT_EQ(view.DomainText(), QStringLiteral("WORKBENCH"));

    network.computerName = "bench";
    network.dnsDomain = "lab.example";
    view.ReadPcInformation();
    EXPECT_EQ(view.PcName(), QStringLiteral("bench"));
    EXPECT_EQ(view.DomainText(), QStringLiteral("lab.example"));
}

TEST_F(ViewFixture, PcDnsServersAreReadWhenAskedFor)
{
    // The list is empty before servers are set and filled once they are, so the servers are read
    // on every call, not once.
    EXPECT_TRUE(view.PcDnsServers().isEmpty());
    network.dnsServers = std::vector<std::string>{"192.0.2.53", "198.51.100.53"};
    EXPECT_EQ(view.PcDnsServers(), (QStringList{"192.0.2.53", "198.51.100.53"}));
}

} // namespace
} // namespace quarnel::test
