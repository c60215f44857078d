// The desktop tool with its real sockets, adapters and change signal in the private test network,
// while the test changes the tool side as a cable, a docking station or a new address would.
// QUARNEL_SIM names the simulator, for gateways the test starts behind a link it adds.
#include "discovery/core/CQuarnelView.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "host/FirewallCheck.h"
#include "shell/CMainFrame.h"
#include "shell/CQuarnelApp.h"
#include "support/NetnsMain.h"
#include "support/ScriptedPrompter.h"
#include "support/SimulatorLog.h"
#include "support/WaitUntil.h"
#include "UiTestSupport.h"

#include <cstdlib>
#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <string>

namespace quarnel::test {
namespace {

// The adapter watch waits for a burst to end, then reads; a search then takes its second.
constexpr int CHANGE_NOTICED_MS = 5000;

// The main window as the user starts it, on the tool side's adapters as they are now.
struct AdaptersComeAndGoNetns : ::testing::Test
{
    AdaptersComeAndGoNetns()
    {
        AppSeams seams;
        seams.prompter = &prompter;
        seams.urlOpener = &opener;
        seams.firewall = &firewall;
        seams.runSearchPrompt = [](QWidget*) {
            Pass(1000);
            return true;
        };
        app = std::make_unique<CQuarnelApp>(std::move(seams));
    }

    static void Ip(const std::string& arguments)
    {
        ASSERT_EQ(std::system(("ip " + arguments).c_str()), 0) << arguments;
    }

    QuarnelForm& Form() const { return *app->Form(); }
    int Rows() const { return Form().List().Model().rowCount(); }
    // The list's title, less the time of the last search that follows it.
    bool TitleSays(const QString& words) const { return Form().GatewaysGroup()->title().startsWith(words); }
    std::string Title() const { return Form().GatewaysGroup()->title().toStdString(); }

    const std::string tool = qEnvironmentVariable("QUARNEL_TOOL_IF1").toStdString();
    const std::string toolIp = qEnvironmentVariable("QUARNEL_TOOL_IP1").toStdString();
    const QString simulatorLog = qEnvironmentVariable("QUARNEL_NETNS_DIR") + QStringLiteral("/sim.log");
    ScriptedPrompter prompter;
    RecordingUrlOpener opener;
    AllowedFirewall firewall;
    std::unique_ptr<CQuarnelApp> app;
};

// Gateway side: one v1 and one v2 gateway, logged to sim.log.
TEST_F(AdaptersComeAndGoNetns, CableOutKeepsTheRowsGreyedAndCableInSearchesAgain)
{
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 2; }, 3000));
    ASSERT_TRUE(TitleSays(QStringLiteral("Gateways"))) << Title();

    Ip("addr del " + toolIp + "/24 dev " + tool);
    Ip("link set " + tool + " down");
    const QString out =
        QStringLiteral("Netværkskortet %1 er ikke tilsluttet").arg(QString::fromStdString(tool));
    ASSERT_TRUE(WaitUntil([&] { return TitleSays(out); }, CHANGE_NOTICED_MS)) << Title();
    // The rows stay for the user to read, greyed as not current.
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(Form().Table()->isEnabled());
    const qsizetype requestsWhileOut = RequestRecords(simulatorLog).size();

    Ip("link set " + tool + " up");
    Ip("addr add " + toolIp + "/24 dev " + tool);
    ASSERT_TRUE(WaitUntil([&] { return TitleSays(QStringLiteral("Gateways")); }, CHANGE_NOTICED_MS))
        << Title();
    EXPECT_TRUE(Form().Table()->isEnabled());
    // Searched again by itself: the gateways heard the requests, and the list is theirs again.
    EXPECT_TRUE(WaitUntil([&] { return RequestRecords(simulatorLog).size() > requestsWhileOut; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return Rows() == 2; }, 3000));
    EXPECT_EQ(Form().IpField()->text().toStdString(), toolIp);
    EXPECT_TRUE(prompter.Shown().empty()) << prompter.Shown().front().text.toStdString();
}

// Gateway side: a silent simulator on the only link. The test adds a link with a gateway behind it.
TEST_F(AdaptersComeAndGoNetns, NewLinkWithGatewaysIsOfferedWhenTheChosenFoundNone)
{
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(Form().AdapterChoice()->count(), 1);
    prompter.Clear(); // the start-up search's "no answer"

    // The gateway side of the new link first, so that its simulator is ready when the tool sees it.
    const std::string gatewaySide = qEnvironmentVariable("QUARNEL_GW_NETNS").toStdString();
    const std::string added = "qnla3";
    Ip("link add " + added + " type veth peer name qnlg3 netns " + gatewaySide);
    Ip("-n " + gatewaySide + " addr add 203.0.113.2/24 dev qnlg3");
    Ip("-n " + gatewaySide + " link set qnlg3 up");
    QProcess simulator;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUARNEL_NETNS"), QString::fromStdString(gatewaySide));
    simulator.setProcessEnvironment(environment);
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(QStringLiteral("ip"), {"netns", "exec", QString::fromStdString(gatewaySide),
                                           qEnvironmentVariable("QUARNEL_SIM"), "--address", "203.0.113.2",
                                           "--v1", "0", "--v2", "1", "--pt44", "0", "--rq13", "0"});
    ASSERT_TRUE(simulator.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(WaitUntil(
        [&] {
            said += simulator.readAll();
            return said.contains("gateways on UDP");
        },
        3000))
        << said.toStdString();

    Ip("addr add 203.0.113.1/24 dev " + added);
    Ip("link set " + added + " up");
    QComboBox& adapters = *Form().AdapterChoice();
    ASSERT_TRUE(WaitUntil([&] { return adapters.count() == 2; }, CHANGE_NOTICED_MS));
    ASSERT_TRUE(WaitUntil([&] { return Form().AdapterOfferLine()->isVisibleTo(&Form()); }, 3000));
    EXPECT_TRUE(Form().AdapterOfferText()->text().contains(QStringLiteral(" 1 gateway svarede på ")))
        << Form().AdapterOfferText()->text().toStdString();
    EXPECT_EQ(Form().AdapterOfferButton()->text(),
              QStringLiteral("Skift til ") + QString::fromStdString(added));
    EXPECT_EQ(adapters.currentIndex(), 0); // offered, not switched to

    Form().AdapterOfferButton()->click();
    EXPECT_EQ(adapters.currentIndex(), 1);
    EXPECT_EQ(Rows(), 1);
    simulator.kill();
    simulator.waitForFinished();
}

// Gateway side: a silent simulator on the only link. The test adds a link with nothing behind it:
// the search made in case it had gateways to offer finds none, which the user, who did not ask for
// it, is not told in a message box once more.
TEST_F(AdaptersComeAndGoNetns, NewLinkWithoutGatewaysRaisesNoMessage)
{
    ASSERT_TRUE(app->InitInstance());
    prompter.Clear(); // the start-up search's "no answer"
    const std::string gatewaySide = qEnvironmentVariable("QUARNEL_GW_NETNS").toStdString();
    Ip("link add qnla3 type veth peer name qnlg3 netns " + gatewaySide);
    Ip("-n " + gatewaySide + " link set qnlg3 up");
    Ip("addr add 203.0.113.1/24 dev qnla3");
    Ip("link set qnla3 up");
    ASSERT_TRUE(WaitUntil([&] { return Form().AdapterChoice()->count() == 2; }, CHANGE_NOTICED_MS));
    Pass(CQuarnelView::NO_ANSWER_TIMEOUT_MS + 1000);
    EXPECT_TRUE(prompter.Shown().empty()) << prompter.Shown().front().text.toStdString();
}

// Gateway side: one v1 and one v2 gateway.
TEST_F(AdaptersComeAndGoNetns, PcFieldsFollowTheChosenAdaptersNewAddress)
{
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(Form().IpField()->text().toStdString(), toolIp);
    ASSERT_EQ(Form().NetmaskField()->text(), QStringLiteral("255.255.255.0"));

    // Another address in a wider subnet, added before the old one goes, as a DHCP renewal might.
    Ip("addr add 192.0.2.77/16 dev " + tool);
    Ip("addr del " + toolIp + "/24 dev " + tool);
    EXPECT_TRUE(WaitUntil([&] { return Form().IpField()->text() == QStringLiteral("192.0.2.77"); },
                          CHANGE_NOTICED_MS))
        << Form().IpField()->text().toStdString();
    EXPECT_EQ(Form().NetmaskField()->text(), QStringLiteral("255.255.0.0"));
    EXPECT_EQ(Form().AdapterChoice()->count(), 1);
    // On another subnet, the list is searched again from the new address.
    EXPECT_TRUE(WaitUntil([&] { return Rows() == 2; }, 3000));
}

} // namespace
} // namespace quarnel::test

int main(int argc, char** argv)
{
    return quarnel::test::RunNetnsTests<QApplication>(argc, argv);
}
