// The desktop tool with its real sockets and adapters in the private test network, gateways
// behind the second link only: it starts on the second adapter, and offers it when the first is
// chosen. With QUARNEL_SCREENSHOT_DIR set, a picture of the offer and the adapters' counts goes
// there.
#include "discovery/core/CQuarnelView.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "host/FirewallCheck.h"
#include "shell/CQuarnelApp.h"
#include "shell/CMainFrame.h"
#include "support/NetnsMain.h"
#include "support/ScriptedPrompter.h"
#include "support/WaitUntil.h"
#include "UiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace quarnel::test {
namespace {

// Gateway side: a silent simulator on the first link, one v1 and one v2 gateway on the second.
TEST(AdapterOfferNetns, StartsOnTheAdapterWithGatewaysAndOffersItWhenAnotherIsChosen)
{
    ScriptedPrompter prompter;
    RecordingUrlOpener opener;
    AllowedFirewall firewall;
    AppSeams seams;
    seams.prompter = &prompter;
    seams.urlOpener = &opener;
    seams.firewall = &firewall;
    // The progress dialog's second, during which the replies come in.
    seams.runSearchPrompt = [](QWidget*) {
        Pass(1000);
        return true;
    };
    CQuarnelApp app(std::move(seams));
    ASSERT_TRUE(app.InitInstance());
    QuarnelForm& form = *app.Form();
    QComboBox& adapters = *form.AdapterChoice();
    const QString second = qEnvironmentVariable("QUARNEL_TOOL_IF2");
    ASSERT_EQ(adapters.count(), 2);

    // Only the second adapter found gateways: the start-up chose it.
    EXPECT_EQ(adapters.currentIndex(), 1);
    ASSERT_TRUE(WaitUntil([&] { return form.List().Model().rowCount() == 2; }, 2000));
    EXPECT_TRUE(adapters.itemText(0).endsWith(" - 0 gateways")) << adapters.itemText(0).toStdString();
    EXPECT_TRUE(adapters.itemText(1).endsWith(" - 2 gateways")) << adapters.itemText(1).toStdString();
    EXPECT_FALSE(form.AdapterOfferLine()->isVisibleTo(&form));
    EXPECT_TRUE(form.List().Model().index(0, 0).data(Qt::ToolTipRole).toString().contains(
        QStringLiteral("Svarede på: ") + second));

    // The installer picks the first adapter: it finds nothing, and the list offers the second.
    adapters.setCurrentIndex(0);
    ASSERT_TRUE(WaitUntil([&] { return form.AdapterOfferLine()->isVisibleTo(&form); }, 2000));
    EXPECT_EQ(form.List().Model().rowCount(), 0);
    EXPECT_TRUE(form.AdapterOfferText()->text().contains(QStringLiteral("2 gateways svarede på ") + second))
        << form.AdapterOfferText()->text().toStdString();
    EXPECT_EQ(form.AdapterOfferButton()->text(), QStringLiteral("Skift til ") + second);

    if (const QString directory = qEnvironmentVariable("QUARNEL_SCREENSHOT_DIR"); !directory.isEmpty()) {
        app.MainFrame()->resize(1100, 520);
        adapters.showPopup();
        Pass(300);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        const QRect window = app.MainFrame()->frameGeometry();
        EXPECT_TRUE(screen.copy(window.united(adapters.view()->window()->geometry()))
                        .save(QDir(directory).filePath(QStringLiteral("main-window-adapter-offer.png"))));
        adapters.hidePopup();
    }

    // One click: the second adapter's gateways, from the search already made.
    form.AdapterOfferButton()->click();
    EXPECT_EQ(adapters.currentIndex(), 1);
    EXPECT_EQ(app.View().ChosenAdapterIndex(), 1);
    EXPECT_EQ(form.List().Model().rowCount(), 2);
    EXPECT_FALSE(form.AdapterOfferLine()->isVisibleTo(&form));
    EXPECT_TRUE(prompter.Shown().empty());
}

} // namespace
} // namespace quarnel::test

int main(int argc, char** argv)
{
    return quarnel::test::RunNetnsTests<QApplication>(argc, argv);
}
