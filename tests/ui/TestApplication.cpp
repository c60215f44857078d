// The assembled application with fakes behind every seam: start-up order, the search and edit
// commands, the v1 log-in exchange and the device actions' messages. No socket is opened.
#include "device/V1Messages.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/DeviceActions.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "host/FirewallCheck.h"
#include "host/FirewallTexts.h"
#include "host/WindowsFirewallCheck.h"
#include "shell/BuildDate.h"
#include "shell/CMainFrame.h"
#include "shell/ConfigDialogWiring.h"
#include "shell/CQuarnelApp.h"
#include "support/FakeFirewall.h"
#include "support/FakeNetworkChangeSignal.h"
#include "support/Frames.h"
#include "support/ScriptedPrompter.h"
#include "UiTestSupport.h"

#include <functional>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Stands in for the firewall check and keeps score of how it was asked. Every read appends
// "firewall" to the shared log and the adapter to `checked`. `mayPrompt` counts only Check and
// Open, so a test can tell the no-prompt path from the one that may ask for a password. The flags
// below pick the verdicts: `unreadable` outranks `allowed` for reads and `addable` for Open.
class RecordingFirewall final : public FirewallCheck
{
public:
    // Counted before reading, so `mayPrompt` rises even when the read itself ends in Unknown.
    FirewallVerdict Check(const std::string& adapter) override
    {
        ++mayPrompt;
        return Read(adapter);
    }
    // Reading needs a password where `needsPassword` says so: then nothing is read.
    FirewallVerdict CheckWithoutPrompt(const std::string& adapter) override
    {
        // The skipped read is logged and recorded exactly as Read would do it. The start-up order
        // and the list of adapters asked about therefore come out the same whether or not anything
        // was read; only the NotChecked verdict differs.
        if (needsPassword) {
            log->append(QStringLiteral("firewall"));
            checked.append(QString::fromStdString(adapter));
            return {FirewallState::NotChecked, "ikke kontrolleret", {}};
        }
        return Read(adapter);
    }
    // Open neither logs nor touches `checked`, so `checked` lists reads only. With `unreadable`
    // set it answers Unknown whatever `addable` says, which is why the "unreadable without a
    // prompt" row ends with one warning.
    FirewallVerdict Open(const std::string& adapter) override
    {
        ++mayPrompt;
        if (unreadable) {
            return {FirewallState::Unknown, {}, FirewalldUnknownWarning(adapter, "public")};
        }
        return Verdict(addable, adapter);
    }
    // True makes the application treat the firewall as a zone firewall that must be asked again
    // per adapter; false, the default, gives one question at start-up whatever the adapter.
    bool DependsOnAdapter() const override { return byAdapter; }

    // Shared by Check and CheckWithoutPrompt. It expects `log` to point at a list already, as the
    // Harness constructor arranges before the application exists.
    FirewallVerdict Read(const std::string& adapter)
    {
        log->append(QStringLiteral("firewall"));
        checked.append(QString::fromStdString(adapter));
        // Tested before `allowed`, so an unreadable firewall is reported as Unknown even when
        // `allowed` is true.
        if (unreadable) {
            return {FirewallState::Unknown, {}, FirewalldUnknownWarning(adapter, "public")};
        }
        return Verdict(allowed, adapter);
    }
    // Turns a yes/no into the two closed-or-open verdicts. A closed one carries
    // FirewalldClosedWarning for the adapter and the "public" zone, the same text the tests
    // compare the prompter's message with.
    static FirewallVerdict Verdict(bool open, const std::string& adapter)
    {
        if (open) {
            return {FirewallState::Allowed, "firewalld: UDP-port 7273 er åben.", {}};
        }
        return {FirewallState::NotAllowed, {}, FirewalldClosedWarning(adapter, "public")};
    }

    // Not owned; Harness points it at its own event log.
    QStringList* log = nullptr;
    QStringList checked; // the adapters asked about, in order
    // `allowed` is what a read reports; `addable` is what Open reports, i.e. whether the repair
    // succeeds.
    bool allowed = true;
    bool addable = true;
    bool byAdapter = false;
    // When set, CheckWithoutPrompt gives up with NotChecked instead of reading.
    bool needsPassword = false;
    bool unreadable = false;
    // Reaches 0 only if start-up stayed on CheckWithoutPrompt throughout.
    int mayPrompt = 0; // calls that may make the user type a password (Check, Open)
};

// Builds a complete CQuarnelApp over fakes that write one ordered event log: "adapters",
// "firewall", "socket", "send N" with the datagram's length, "progress dialog (window
// shown/hidden)", and "v2 dialog", "v1 login" or "v1 dialog" with a MAC. It stops short of
// InitInstance so each test can set the fakes' flags and adapters before start-up runs.
struct Harness
{
    // Pass false to start with no adapter at all; the adapter list then stays empty.
    explicit Harness(bool withAdapter = true)
    {
        SetWorkshopPc(information);
        information.onReadAdapters = [this] { log.append(QStringLiteral("adapters")); };
        // Logs only the length, e.g. 15 and 12 for the two search requests of a start-up.
        sender.onSend = [this](size_t length) { log.append(QStringLiteral("send %1").arg(length)); };
        // Set before the application exists, since InitInstance already reads the firewall.
        firewall.log = &log;
        if (withAdapter) {
            information.adapters.adapters = {TestAdapter()};
        }
        // The seams keep pointers to the members above, so these must outlive the application.
        app = std::make_unique<CQuarnelApp>(Seams());
    }

    // Public so a test can take a fresh set, swap one seam (another firewall, a network-change
    // signal) and build a second application. The tests drop the first application before building
    // that one.
    AppSeams Seams()
    {
        AppSeams seams;
        seams.networkInformation = &information;
        seams.sender = &sender;
        seams.receiveSource = &receiveSource;
        seams.clock = &clock;
        seams.prompter = &prompter;
        seams.urlOpener = &opener;
        seams.firewall = &firewall;
        // A no-op, so nothing waits on a real clock.
        seams.pause = [](int) {};
        // Reports success without opening anything; the log entry fixes where the socket comes in
        // the start-up order.
        seams.openReceiveSocket = [this]() {
            log.append(QStringLiteral("socket"));
            return true;
        };
        // Records whether the main window was already visible and which parent was passed, then
        // answers as `searchPromptAnswer` says. Start-up expects "hidden" and a null parent; the
        // search command expects the main frame as parent.
        seams.runSearchPrompt = [this](QWidget* parent) {
            log.append(
                QStringLiteral("progress dialog (window %1)")
                    .arg(app->MainFrame()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
            promptParents.append(parent);
            return searchPromptAnswer;
        };
        // Only `askV1Access` is the real hook built from the view and the actions; the three
        // dialogs are replaced by recorders, so no dialog is ever shown.
        seams.makeHooks = [this](CQuarnelView& view, DeviceActions& actions, QWidget* parent) {
            // The question to a v1 gateway is the real one; the dialogs are recorded.
            ConfigDialogHooks hooks;
            hooks.askV1Access = MakeConfigDialogHooks(view, actions, parent).askV1Access;
            // Runs `duringDialog` while the dialog counts as open, then returns `v2DialogResult`.
            // False stands for Cancel, after which no new search is sent.
            hooks.openV2 = [this](QWidget*, GatewayRecordV2& record) {
                log.append(QStringLiteral("v2 dialog %1").arg(MacText(record)));
                if (duringDialog) {
                    duringDialog();
                }
                return v2DialogResult;
            };
            // Returns `loginResult`; with false the parameter dialog never follows.
            hooks.openV1Login = [this](QWidget*, const QString& mac) {
                log.append(QStringLiteral("v1 login %1").arg(mac));
                return loginResult;
            };
            // Keeps the input so a test can check the values handed to the dialog, and always
            // reports OK, which triggers the follow-up search.
            hooks.openV1Parameters = [this](QWidget*, const V1ParameterDialogInput& input) {
                log.append(QStringLiteral("v1 dialog %1").arg(QString::fromStdString(input.macText)));
                v1Input = input;
                if (duringDialog) {
                    duringDialog();
                }
                return true;
            };
            return hooks;
        };
        return seams;
    }

    CQuarnelView& view() { return app->View(); }
    QuarnelForm& form() { return *app->Form(); }
    // The model behind the form's gateway list, as used for rows, sorting and MAC lookups.
    GatewayListModel& model() { return form().List().Model(); }

    // Fills the list with gateways as if they had answered, and selects a row by MAC (or none).
    void ShowGateways(std::vector<std::unique_ptr<GatewayRecord>> records, const QString& selectMac = {})
    {
        // Each record is moved into the view; the vector is left holding empty pointers
        // afterwards.
        for (auto& record : records) {
            view().AddOrReplaceDevice(std::move(record));
        }
        // Rows exist only after this rebuild, so selecting before it would find no row.
        form().List().RebuildList();
        // RowOfMac gives an empty optional for an unknown or empty MAC. The default `selectMac`
        // therefore leaves nothing selected, which answerIsIgnoredWhileNoRowWasEverSelected relies
        // on.
        if (const auto row = model().RowOfMac(selectMac)) {
            form().Table()->selectRow(*row);
        }
        // Forgets what filling the list caused, so a test's checks see only what it triggers
        // afterwards.
        sender.sent.clear();
        log.clear();
    }

    // Feeds the view a V1_ANSWER frame from `mac` whose one-byte payload is the letter, as if the
    // gateway had answered over the socket. For example 'G' leads to the parameter dialog, 'A' to
    // the wrong-password message and 'K' to the log-in.
    void Answer(const MacAddress& mac, char letter)
    {
        const uint8_t payload = static_cast<uint8_t>(letter);
        const std::vector<uint8_t> frame = BuildV1Frame(V1_ANSWER, mac, &payload, 1);
        view().OnSocketData(frame.data(), frame.size());
        // The answer is handled from the event loop, and what it opens from the next turn of it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Shared by every fake; the order of its entries is what the start-up tests compare.
    QStringList log;
    FakeNetworkInformation information;
    RecordingSender sender;
    FakeDatagramSource receiveSource;
    FixedClock clock{TestNow()};
    ScriptedPrompter prompter;
    RecordingUrlOpener opener;
    RecordingFirewall firewall;
    // False behaves like Escape or the close box on the search prompt: no request is sent.
    bool searchPromptAnswer = true;
    bool v2DialogResult = true;
    bool loginResult = true;
    // One entry per search prompt, in order.
    QList<QWidget*> promptParents;
    V1ParameterDialogInput v1Input;
    // Lets a test act while the application believes a parameter dialog is open, e.g. feed a reply
    // and see whether the list takes it.
    std::function<void()> duringDialog; // run by the parameter dialogs while they are open
    // Declared last, so it is destroyed first, while the fakes it points to still exist.
    std::unique_ptr<CQuarnelApp> app;
};

// Builds the vector ShowGateways wants. A null second record is skipped, so Records(x) gives a
// list of one.
std::vector<std::unique_ptr<GatewayRecord>> Records(std::unique_ptr<GatewayRecord> a,
                                                    std::unique_ptr<GatewayRecord> b = nullptr)
{
    std::vector<std::unique_ptr<GatewayRecord>> records;
    records.push_back(std::move(a));
    if (b) {
        records.push_back(std::move(b));
    }
    return records;
}

} // namespace

// Each slot builds its own Harness, so no state passes between tests apart from the global
// BuildDate.
class TestApplication final : public QObject
{
    Q_OBJECT

private slots:
    void startUpRunsInOrderAndShowsTheWindowLast()
    {
        // Cleared first, so the date checked afterwards can only have come from this start-up.
        BuildDate = {};
        Harness h;
        QVERIFY(h.app->InitInstance());
        // Adapters, firewall, socket, then the first search (v2 and v1 requests) and its
        // progress dialog, all before the main window appears.
        QCOMPARE(h.log, (QStringList{"adapters", "firewall", "socket", "send 15", "send 12",
                                     "progress dialog (window hidden)"}));
        // A null parent, because the main window is not shown yet when the first search runs.
        QCOMPARE(h.promptParents, QList<QWidget*>{nullptr});
        CMainFrame* frame = h.app->MainFrame();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QStringLiteral("Quarnel - Konfigurering af gateways"));
        // The minimum is the least the form can take, not the opening size: that fills the screen.
        QCOMPARE(frame->minimumSize(), frame->minimumSizeHint().boundedTo(frame->size()));
        QVERIFY(BuildDate.year > 2000 && BuildDate.month >= 1 && BuildDate.day >= 1);

        QuarnelForm& form = h.form();
        // These values come from SetWorkshopPc in the fake network information.
        QCOMPARE(form.PcNameField()->text(), QStringLiteral("VAERKSTED-PC"));
        QCOMPARE(form.DomainField()->text(), QStringLiteral("lager.example"));
        // After the first search, with what answered on it.
        QCOMPARE(form.AdapterChoice()->currentText(),
                 QStringLiteral("Testnet (veth0) (192.0.2.1) - 0 gateways"));
        QCOMPARE(form.IpField()->text(), QStringLiteral("192.0.2.1"));
        QCOMPARE(form.NetmaskField()->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(form.GatewayField()->text(), QStringLiteral("192.0.2.254"));
        // By default the list opens sorted on uptime, in the direction the model calls 1.
        QCOMPARE(h.model().SortColumn(), int(COLUMN_UPTIME));
        QCOMPARE(h.model().SortDirection(), 1);
    }

    // With no adapter the firewall is still read and the socket opened, but no search is sent and
    // no progress dialog appears.
    void startUpWithoutAdapterSearchesNothing()
    {
        Harness h(false);
        QVERIFY(h.app->InitInstance());
        QCOMPARE(h.log, (QStringList{"adapters", "firewall", "socket"}));
        QVERIFY(h.sender.sent.empty());
    }

    void windowsFirewallThatStaysClosedIsReportedWithThePath()
    {
        // No fitting rule and no right to add one.
        test::FakeFirewallState rules;
        rules.canAdd = false;
        const std::string path = "C:\\Programmer\\Quarnel\\Quarnel.exe";
        // The real Windows check works on a fake policy built over `rules`. The lambda captures
        // `rules` by reference, so setting `canAdd` later also changes what the second application
        // sees.
        WindowsFirewallCheck windows(path, [&rules]() { return std::make_unique<test::FakePolicy>(rules); });
        Harness h;
        // The first application is dropped before its replacement, which uses the same fakes but
        // the Windows check, is built.
        h.app = nullptr;
        AppSeams seams = h.Seams();
        seams.firewall = &windows;
        h.app = std::make_unique<CQuarnelApp>(std::move(seams));
        QVERIFY(h.app->InitInstance());
        // Exactly one warning, with an empty caption, and start-up still finishes.
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        const PromptMessage& shown = h.prompter.Shown().front();
        QCOMPARE(shown.text,
                 QStringLiteral(
                     "Der er ikke fuldt åbnet for 'C:\\Programmer\\Quarnel\\Quarnel.exe' i Windows' "
                     "firewall. \r\n\r\n"
                     "Højreklik på Quarnel og kør programmet som administrator for at forsøge at åbne i "
                     "firewallen.\r\n\r\n"
                     "Hvis programmet allerede kører som administrator, kunne der ikke åbnes i firewallen. "
                     "Tilføj i så fald manuelt en regel for programmet i firewallen, så der kan modtages "
                     "data via UDP-protokollen i alle profilerne (offentlig, domæne og privat)."));
        QCOMPARE(shown.icon, PromptIcon::Warning);
        QVERIFY(shown.caption.isEmpty());
        QVERIFY(h.app->MainFrame()->isVisible()); // start-up went on

        // With the right to add it, the rule goes in and nothing is shown.
        rules.canAdd = true;
        // A fresh harness reusing the same `windows` check; this time the repair may add the rule,
        // so the rule list grows to one and nothing is shown.
        Harness second;
        second.app = nullptr;
        AppSeams withRights = second.Seams();
        withRights.firewall = &windows;
        second.app = std::make_unique<CQuarnelApp>(std::move(withRights));
        QVERIFY(second.app->InitInstance());
        QVERIFY(second.prompter.Shown().empty());
        QCOMPARE(rules.rules.size(), size_t(1));
    }

    // Both rows end with an open firewall: either it already was, or it was closed and Open
    // succeeded.
    void firewallThatOpensOrIsOpenShowsNothing_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("addable");
        QTest::newRow("open") << true << false;
        QTest::newRow("opened by the repair") << false << true;
    }
    void firewallThatOpensOrIsOpenShowsNothing()
    {
        QFETCH(bool, allowed);
        QFETCH(bool, addable);
        Harness h;
        h.firewall.allowed = allowed;
        h.firewall.addable = addable;
        QVERIFY(h.app->InitInstance());
        QVERIFY(h.prompter.Shown().empty());
    }

    // Start-up never makes the user type a password: where reading the firewall would need one, it
    // is left unchecked, and the status bar and the no-answer message say so.
    void startUpLeavesAFirewallThatWantsAPasswordUnchecked_data()
    {
        QTest::addColumn<bool>("needsPassword");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("unchecked");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("mayPrompt");
        QTest::newRow("reading wants a password") << true << false << true << 0 << 0;
        QTest::newRow("readable and open") << false << false << false << 0 << 0;
        QTest::newRow("unreadable without a prompt") << false << true << true << 1 << 1;
    }
    void startUpLeavesAFirewallThatWantsAPasswordUnchecked()
    {
        QFETCH(bool, needsPassword);
        QFETCH(bool, unreadable);
        QFETCH(bool, unchecked);
        QFETCH(int, messages);
        QFETCH(int, mayPrompt);
        Harness h;
        h.firewall.byAdapter = true;
        h.firewall.needsPassword = needsPassword;
        h.firewall.unreadable = unreadable;
        QVERIFY(h.app->InitInstance());
        QCOMPARE(h.firewall.mayPrompt, mayPrompt); // unreadable: Open gets its chance, as before
        QCOMPARE(int(h.prompter.Shown().size()), messages);
        QCOMPARE(h.app->MainFrame()->FirewallNotice()->isVisibleTo(h.app->MainFrame()), unchecked);
        // The notice's text is the same in every row; only its visibility follows `unchecked`.
        QCOMPARE(h.app->MainFrame()->FirewallNotice()->text(), QStringLiteral("Firewall ikke kontrolleret"));

        // The earlier messages are cleared so the no-answer message is the only one shown.
        h.prompter.Clear();
        h.view().OnNoAnswerTimeout();
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        QCOMPARE(h.prompter.Shown().front().text.contains(QStringLiteral("\"Kontroller firewall...\"")),
                 unchecked);
    }

    // "Kontroller firewall..." in the file menu, reached by keyboard, runs the check that may ask
    // for a password and the repair; afterwards the firewall counts as checked.
    void checkFirewallCommandChecksAndRepairs()
    {
        // With a password needed and the firewall closed, start-up skips the read (mayPrompt 0).
        // The command then calls Check, which finds it closed, and Open, which succeeds: mayPrompt
        // 2 and one Information message.
        Harness h;
        h.firewall.needsPassword = true;
        h.firewall.allowed = false;
        QVERIFY(h.app->InitInstance());
        CMainFrame* frame = h.app->MainFrame();
        QAction* command = frame->CheckFirewallAction();
        QCOMPARE(command->text(), QStringLiteral("&Kontroller firewall..."));
        QMenu* fileMenu = frame->menuBar()->actions().front()->menu();
        QVERIFY(fileMenu->title().startsWith(QLatin1Char('&')));
        QVERIFY(fileMenu->actions().contains(command));
        QCOMPARE(h.firewall.mayPrompt, 0);

        command->trigger();
        QCOMPARE(h.firewall.mayPrompt, 2); // read, then opened
        QVERIFY(!frame->FirewallNotice()->isVisibleTo(frame));
        QVERIFY(!h.view().IsFirewallUnchecked());
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        QCOMPARE(h.prompter.Shown().front().icon, PromptIcon::Information);

        // Still closed after the repair: the warning with the commands, as at start-up before.
        h.prompter.Clear();
        // Now Open fails too, so the command shows the same closed-firewall warning start-up would
        // have shown. The notice stays hidden, since the firewall was checked.
        h.firewall.addable = false;
        command->trigger();
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        QCOMPARE(h.prompter.Shown().front().text,
                 QString::fromStdString(FirewalldClosedWarning("veth0", "public")));
        QVERIFY(!frame->FirewallNotice()->isVisibleTo(frame));
    }

    // A zone firewall that is closed and cannot be opened. It is asked once for veth0 at start-up,
    // with its search not asking again, and then once more per adapter switch. Choosing veth1 and
    // then veth0 adds two reads and two more warnings, giving three in all.
    void zoneFirewallIsAskedAgainForEveryOtherAdapter()
    {
        Harness h;
        h.information.adapters.adapters = {
            TestAdapter(), {"veth1", {"198.51.100.1", "0.0.0.0", "255.255.255.0", "Testnet (veth1)"}}};
        h.firewall.byAdapter = true;
        h.firewall.allowed = false;
        h.firewall.addable = false;
        QVERIFY(h.app->InitInstance());
        QCOMPARE(h.firewall.checked, QStringList{"veth0"}); // once at start-up, not again for its search
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        QCOMPARE(h.prompter.Shown().back().text,
                 QString::fromStdString(FirewalldClosedWarning("veth0", "public")));
        QVERIFY(h.prompter.Shown().back().text.contains(
            QStringLiteral("firewall-cmd --permanent --zone=public --add-port=7273/udp")));

        h.form().AdapterChoice()->setCurrentIndex(1);
        h.form().AdapterChoice()->setCurrentIndex(0);
        QCOMPARE(h.firewall.checked, (QStringList{"veth0", "veth1", "veth0"}));
        QCOMPARE(h.prompter.Shown().size(), size_t(3));
        QVERIFY(h.prompter.Shown()[1].text.contains(QStringLiteral("'veth1'")));
    }

    // The system's adapters change under the running window: the choice shows the adapters that
    // exist (and the chosen one while it is gone), entries keep pointing at their adapters, the
    // list greys and says why, and the zone of an adapter back from elsewhere is asked again.
    void adaptersThatComeAndGoReachTheWindow()
    {
        // Built with a fake network-change signal. InitInstance must install `poke` on it; calling
        // `poke` then tells the application the adapters changed.
        Harness h;
        h.app = nullptr;
        FakeNetworkChangeSignal changes;
        AppSeams seams = h.Seams();
        seams.networkChanges = &changes;
        h.app = std::make_unique<CQuarnelApp>(std::move(seams));
        h.firewall.byAdapter = true;
        QVERIFY(h.app->InitInstance());
        QVERIFY(changes.poke);
        QComboBox* choice = h.form().AdapterChoice();
        const auto entries = [choice] {
            QStringList texts;
            for (int i = 0; i < choice->count(); ++i) {
                // Which adapters are offered; the address each entry also shows is checked elsewhere.
                texts << choice->itemText(i)
                             .section(QStringLiteral(" - "), 0, 0)
                             .remove(QRegularExpression(QStringLiteral(R"( \([0-9.]+\)$)")));
            }
            return texts;
        };
        const NetworkAdapter dock{"veth1", {"198.51.100.1", "0.0.0.0", "255.255.255.0", "Testnet (veth1)"}};

        h.information.adapters.adapters = {TestAdapter(), dock};
        changes.poke();
        // QTRY_ keeps running the event loop until the entries match or it times out, so the
        // change may be handled asynchronously. A newly added adapter is not asked about the
        // firewall.
        QTRY_COMPARE(entries(), (QStringList{"Testnet (veth0)", "Testnet (veth1)"}));
        QCOMPARE(h.firewall.checked, QStringList{"veth0"});

        // The chosen veth0 disappears. Its entry stays and stays chosen, but the table is disabled
        // and the group title names the missing adapter.
        h.information.adapters.adapters = {dock};
        changes.poke();
        QTRY_VERIFY(!h.form().Table()->isEnabled());
        QCOMPARE(h.form().GatewaysGroup()->title(),
                 QStringLiteral("Netværkskortet veth0 er ikke tilsluttet"));
        QCOMPARE(entries(), (QStringList{"Testnet (veth0)", "Testnet (veth1)"}));
        QCOMPARE(choice->currentIndex(), 0);

        // Back on another network.
        NetworkAdapter moved = TestAdapter();
        moved.info.address = "192.0.2.77";
        h.information.adapters.adapters = {dock, moved};
        h.sender.sent.clear();
        changes.poke();
        QTRY_VERIFY(h.form().Table()->isEnabled());
        QCOMPARE(h.form().IpField()->text(), QStringLiteral("192.0.2.77"));
        QVERIFY(!h.sender.sent.empty());
        QCOMPARE(h.firewall.checked, (QStringList{"veth0", "veth0"}));
        // The system now lists the dock first; the entries keep their adapters' numbers.
        QCOMPARE(entries(), (QStringList{"Testnet (veth0)", "Testnet (veth1)"}));

        // veth0 gone for good, veth1 chosen: a later entry still chooses its own adapter.
        h.information.adapters.adapters = {dock};
        changes.poke();
        QTRY_VERIFY(!h.form().Table()->isEnabled());
        choice->setCurrentIndex(1);
        QCOMPARE(h.app->View().ChosenAdapterIndex(), 1);
        QVERIFY(h.form().Table()->isEnabled());
        QCOMPARE(h.form().IpField()->text(), QStringLiteral("198.51.100.1"));
        // Two adapters, veth1 and a renamed copy of it as veth2. The missing veth0, no longer
        // chosen, drops out of the list while veth1 stays the current choice.
        h.information.adapters.adapters = {dock, dock};
        h.information.adapters.adapters[1].name = "veth2";
        h.information.adapters.adapters[1].info.description = "Testnet (veth2)";
        changes.poke();
        QTRY_COMPARE(entries(), (QStringList{"Testnet (veth1)", "Testnet (veth2)"}));
        QCOMPARE(choice->currentText().section(QStringLiteral(" - "), 0, 0),
                 QStringLiteral("Testnet (veth1) (198.51.100.1)"));
    }

    // The default firewall does not depend on the adapter, so switching to veth1 asks nothing.
    void programFirewallIsAskedOnceWhateverTheAdapter()
    {
        Harness h;
        h.information.adapters.adapters = {
            TestAdapter(), {"veth1", {"198.51.100.1", "0.0.0.0", "255.255.255.0", "Testnet (veth1)"}}};
        QVERIFY(h.app->InitInstance());
        h.form().AdapterChoice()->setCurrentIndex(1);
        QCOMPARE(h.firewall.checked, QStringList{"veth0"});
    }

    // The first size is the opening size; the minimum may be smaller. Shrinking stops at the
    // minimum, while growing past the opening size is allowed.
    void minimumSizeHoldsAgainstShrinking()
    {
        Harness h;
        h.app->InitInstance();
        CMainFrame* frame = h.app->MainFrame();
        const QSize first = frame->size();
        const QSize least = frame->minimumSize();
        QVERIFY(!least.isEmpty());
        frame->resize(10, 10);
        QCOMPARE(frame->size(), least);
        frame->resize(first.width() + 50, first.height() + 40); // no maximum
        QCOMPARE(frame->size(), first + QSize(50, 40));
    }

    // Declining the prompt sends nothing. Accepting sends the two search requests, with the main
    // frame now the prompt's parent.
    void searchCommandSearchesOnlyAfterTheDialogsOk()
    {
        Harness h;
        h.app->InitInstance();
        h.sender.sent.clear();
        h.searchPromptAnswer = false; // Escape or the close box
        h.app->MainFrame()->SearchAction()->trigger();
        QVERIFY(h.sender.sent.empty());
        h.searchPromptAnswer = true;
        h.app->MainFrame()->SearchAction()->trigger();
        QCOMPARE(h.sender.sent.size(), size_t(2));
        QCOMPARE(h.promptParents.last(), static_cast<QWidget*>(h.app->MainFrame()));
    }

    // Two v1 gateways with the first selected. Edit sends a single 13-byte password query carrying
    // 'F' to that MAC. An answer from the other gateway opens nothing. The selected gateway's 'G'
    // opens the parameter dialog with the adapter's address, netmask and gateway and port 7272,
    // then starts a new search (two sends) and reports the save in the status bar.
    void editOnV1SendsOneQueryAndActsOnTheSelectedGatewaysAnswer()
    {
        Harness h;
        h.app->InitInstance();
        auto first = V1Record(1);
        auto second = V1Record(2);
        const MacAddress firstMac = first->m_mac;
        const MacAddress secondMac = second->m_mac;
        const QString firstMacText = MacText(*first);
        h.ShowGateways(Records(std::move(first), std::move(second)), firstMacText);

        h.app->MainFrame()->EditAction()->trigger();
        QCOMPARE(h.sender.sent.size(), size_t(1));
        const std::vector<uint8_t>& query = h.sender.sent.front().bytes;
        QCOMPARE(query.size(), size_t(13));
        QCOMPARE(query, BuildV1Frame(V1_PASSWORD, firstMac, std::vector<uint8_t>{'F'}));

        h.Answer(secondMac, 'G'); // another gateway: nothing
        QVERIFY(!h.log.join(',').contains(QStringLiteral("dialog")));

        h.sender.sent.clear();
        h.Answer(firstMac, 'G');
        QCOMPARE(h.log.filter(QStringLiteral("dialog")),
                 QStringList{QStringLiteral("v1 dialog ") + firstMacText});
        QCOMPARE(h.v1Input.ipText, std::string("192.0.2.1"));
        QCOMPARE(h.v1Input.port, uint16_t(7272));
        QCOMPARE(h.v1Input.pcNetmask, QStringLiteral("255.255.255.0"));
        QCOMPARE(h.v1Input.pcGateway, QStringLiteral("192.0.2.254"));
        QCOMPARE(h.sender.sent.size(), size_t(2)); // a new search after the dialog
        QCOMPARE(h.app->MainFrame()->statusBar()->currentMessage(),
                 QStringLiteral("Gemt i gateway ") + firstMacText);
    }

    // 'K' asks for a log-in first and goes on to the parameter dialog only when it succeeds; 'A'
    // gives the wrong-password error; any other letter does nothing visible.
    void loginAnswerOutcomes_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<bool>("loginSucceeds");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QString>("message");
        QTest::newRow("K, log-in ok") << 'K' << true << QStringList{"v1 login", "v1 dialog"} << QString();
        QTest::newRow("K, log-in cancelled") << 'K' << false << QStringList{"v1 login"} << QString();
        QTest::newRow("A") << 'A' << true << QStringList{} << QStringLiteral("Adgangskode er forkert");
        QTest::newRow("other letter") << 'X' << true << QStringList{} << QString();
    }
    void loginAnswerOutcomes()
    {
        QFETCH(char, letter);
        QFETCH(bool, loginSucceeds);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, message);
        Harness h;
        h.app->InitInstance();
        auto record = V1Record(1);
        const MacAddress mac = record->m_mac;
        const QString macText = MacText(*record);
        h.ShowGateways(Records(std::move(record)), macText);
        h.loginResult = loginSucceeds;
        // The answers only count if this query precedes them.
        h.form().Actions().Edit(); // the query the answer belongs to
        h.Answer(mac, letter);
        h.Answer(mac, letter); // a second answer to the same query is not acted on
        QStringList opened;
        // An entry such as "v1 login MAC" splits into "v1 login" (sections 0 to 1) and the MAC
        // (section 2), so each dialog is checked against the selected gateway.
        for (const QString& entry : h.log) {
            if (entry.startsWith(QStringLiteral("v1 "))) {
                QCOMPARE(entry.section(' ', 2), macText);
                opened.append(entry.section(' ', 0, 1));
            }
        }
        QCOMPARE(opened, dialogs);
        if (message.isEmpty()) {
            QVERIFY(h.prompter.Shown().empty());
        } else {
            QCOMPARE(h.prompter.Shown().size(), size_t(1));
            QCOMPARE(h.prompter.Shown().front().text, message);
            QCOMPARE(h.prompter.Shown().front().caption, QStringLiteral("Fejl i adgangskode"));
            QCOMPARE(h.prompter.Shown().front().icon, PromptIcon::Error);
        }
    }

    // While the v1 log-in question waits, the list goes on; while a dialog is open it does not.
    void onlyAnOpenDialogHoldsTheList()
    {
        Harness h;
        h.app->InitInstance();
        auto record = V1Record(1);
        const MacAddress mac = record->m_mac;
        const QString macText = MacText(*record);
        h.ShowGateways(Records(std::move(record)), macText);
        const auto replyFrom = [&h](uint8_t n) {
            const Bytes reply = V1StatusReply(V1Record(n)->m_mac, "other");
            h.view().OnSocketData(reply.data(), reply.size());
        };
        size_t duringDialog = 0;
        h.duringDialog = [&] {
            replyFrom(3);
            duringDialog = h.view().Devices().size();
        };
        h.form().Actions().Edit();
        replyFrom(2);
        QCOMPARE(h.view().Devices().size(), size_t(2)); // the question is no dialog
        h.Answer(mac, 'G');
        QCOMPARE(h.log.filter(QStringLiteral("v1 dialog")).size(), 1);
        QCOMPARE(duringDialog, size_t(2));
        QVERIFY(!h.view().IsListHeld());
    }

    // Whatever the answer, the question about differing replies comes first. "Yes" on a v2 gateway
    // opens its dialog; "yes" on a v1 gateway sends the 13-byte password query; "no" does neither.
    void disagreeingGatewayAsksFirst_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("v2, yes") << true << true << QStringLiteral("v2 dialog");
        QTest::newRow("v2, no") << true << false << QString();
        QTest::newRow("v1, yes") << false << true << QStringLiteral("send 13");
        QTest::newRow("v1, no") << false << false << QString();
    }
    void disagreeingGatewayAsksFirst()
    {
        QFETCH(bool, v2);
        QFETCH(bool, goOn);
        QFETCH(QString, expected);
        Harness h;
        NetworkAdapter second{"veth1",
                              {"198.51.100.1", "198.51.100.254", "255.255.255.0", "Andet net (veth1)"}};
        h.information.adapters.adapters.push_back(second);
        h.app->InitInstance();
        std::unique_ptr<GatewayRecord> real = v2 ? std::unique_ptr<GatewayRecord>(V2Record(5)) : V1Record(5);
        std::unique_ptr<GatewayRecord> other = real->Clone();
        // Same MAC, another IP, so the two copies disagree.
        other->m_ip = 0x0A424242; // 10.66.66.66
        const QString macText = MacText(*real);
        // Given under indexes 0 and 1, the two adapters the tooltip then names; the list still
        // shows them as one row.
        h.view().AddOrReplaceDevice(std::move(real), 0);
        h.view().AddOrReplaceDevice(std::move(other), 1);
        h.ShowGateways({}, macText);
        QVERIFY(h.form().List().Model().Rows().size() == 1);
        const QVariant tip = h.model().index(0, COLUMN_IP).data(Qt::ToolTipRole);
        QVERIFY2(tip.toString().contains(
                     QStringLiteral("Svarer forskelligt på netkortene Testnet (veth0) og Andet net (veth1)")),
                 qPrintable(tip.toString()));

        // So that no search follows the v2 dialog and the log holds only the edit's effects.
        h.v2DialogResult = false; // no search afterwards
        // The scripted answer for the yes/no question Edit is expected to ask.
        h.prompter.PushAnswer(goOn ? PromptAnswer::Yes : PromptAnswer::No);
        h.form().Actions().Edit();
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        const PromptMessage& asked = h.prompter.Shown().front();
        QCOMPARE(asked.caption, QStringLiteral("Forskellige svar"));
        QCOMPARE(asked.buttons, PromptButtons::YesNo);
        QCOMPARE(asked.text,
                 macText + QStringLiteral(" svarer med forskellige værdier på netkortene Testnet (veth0) og "
                                          "Andet net (veth1): en anden enhed bruger måske samme "
                                          "MAC-adresse.\r\n\r\nÆndringer bygges på det, den svarede på "
                                          "Testnet (veth0), og sendes kun dertil.\r\n\r\nVil du fortsætte?"));
        const QStringList acted = h.log.filter(QRegularExpression(QStringLiteral("^(v2 dialog|send)")));
        QCOMPARE(acted.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QVERIFY2(acted.front().startsWith(expected), qPrintable(acted.front()));
        }
    }

    // The only row gets the query even though nothing was selected, but the answer is ignored
    // because no row was ever chosen.
    void answerIsIgnoredWhileNoRowWasEverSelected()
    {
        Harness h;
        h.app->InitInstance();
        auto record = V1Record(1);
        const MacAddress mac = record->m_mac;
        h.ShowGateways(Records(std::move(record)));
        h.form().Actions().Edit(); // the only row gets the query ...
        QCOMPARE(h.sender.sent.size(), size_t(1));
        h.Answer(mac, 'G'); // ... but its answer is not acted on
        QVERIFY(h.log.filter(QStringLiteral("dialog")).isEmpty());
    }

    // A v2 gateway is edited through its dialog alone, with nothing sent to it. Cancel leaves the
    // list as it was and the status bar at "Ok"; OK starts a new search and names the gateway in
    // the status bar.
    void editOnV2OpensItsDialogWithoutSending()
    {
        Harness h;
        h.app->InitInstance();
        auto record = V2Record(5);
        const QString mac = MacText(*record);
        h.ShowGateways(Records(std::move(record)), mac);

        h.v2DialogResult = false;
        // Clicked first so the row is selected before the double-click edits it.
        const QPoint cell = h.form().Table()->visualRect(h.model().index(0, COLUMN_TYPE)).center();
        QTest::mouseClick(h.form().Table()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(h.form().Table()->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(h.log, QStringList{QStringLiteral("v2 dialog ") + mac});
        QVERIFY(h.sender.sent.empty()); // Cancel: no search
        QCOMPARE(h.model().rowCount(), 1);
        QCOMPARE(h.app->MainFrame()->statusBar()->currentMessage(), QStringLiteral("Ok"));

        h.v2DialogResult = true;
        h.form().Actions().Edit();
        QCOMPARE(h.sender.sent.size(), size_t(2)); // OK: a new search
        // and the status bar says where the values went.
        QCOMPARE(h.app->MainFrame()->statusBar()->currentMessage(), QStringLiteral("Gemt i gateway ") + mac);
    }

    // A double-click on empty space below the rows acts on the selection. With none it gives the
    // same message as Edit; with a row selected it opens that row's dialog.
    void doubleClickBelowTheRowsEditsTheSelection()
    {
        Harness h;
        h.app->InitInstance();
        auto record = V2Record(5);
        const QString mac = MacText(*record);
        h.ShowGateways(Records(std::move(record), V2Record(6)));
        QWidget* viewport = h.form().Table()->viewport();
        // Five pixels above the viewport's bottom edge, below the two rows.
        const QPoint below(10, viewport->height() - 5);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        QCOMPARE(h.prompter.Shown().front().text, QStringLiteral("Der skal vælges en gateway på listen"));

        h.form().Table()->selectRow(h.model().RowOfMac(mac).value());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(h.log.filter(QStringLiteral("v2 dialog")), QStringList{QStringLiteral("v2 dialog ") + mac});
    }

    // Every row shows one message and nothing else. The web-page text differs from the edit text
    // only in its capital G; the last row sets the device type to 7, which gives the
    // unknown-software message.
    void actionMessages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("v1Type");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("edit, nothing selected") << 2 << 2 << "edit"
                                                << "Der skal vælges en gateway på listen"
                                                << "Ingenting valgt";
        QTest::newRow("edit, empty list") << 0 << 2 << "edit"
                                          << "Der skal vælges en gateway på listen"
                                          << "Ingenting valgt";
        QTest::newRow("web page, nothing selected") << 2 << 2 << "web"
                                                    << "Der skal vælges en Gateway på listen"
                                                    << "Ingenting valgt";
        QTest::newRow("v1 dialog, unknown software") << 1 << 7 << "v1 dialog"
                                                     << "Ukendt software i enhed"
                                                     << "Ukendt enhed";
    }
    void actionMessages()
    {
        QFETCH(int, rows);
        QFETCH(int, v1Type);
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        Harness h;
        h.app->InitInstance();
        std::vector<std::unique_ptr<GatewayRecord>> records;
        for (int i = 0; i < rows; ++i) {
            auto record = V1Record(static_cast<uint8_t>(i + 1));
            record->m_type = static_cast<uint8_t>(v1Type);
            records.push_back(std::move(record));
        }
        h.ShowGateways(std::move(records));
        DeviceActions& actions = h.form().Actions();
        if (action == QLatin1String("edit")) {
            actions.Edit();
        } else if (action == QLatin1String("web")) {
            actions.WebPage();
        } else {
            actions.OpenV1ParameterDialog();
        }
        QCOMPARE(h.prompter.Shown().size(), size_t(1));
        QCOMPARE(h.prompter.Shown().front().text, text);
        QCOMPARE(h.prompter.Shown().front().caption, caption);
        // In no row does a message come with a send or an opened URL.
        QVERIFY(h.sender.sent.empty());
        QVERIFY(h.opener.opened.isEmpty());
    }

    void webAddressIsOnlyEverAnIpv4Host_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::newRow("address") << "192.0.2.7"
                                 << "http://192.0.2.7";
        QTest::newRow("not an address") << "evil.example/x?y"
                                        << "";
        QTest::newRow("scheme smuggled") << "192.0.2.7@evil.example"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void webAddressIsOnlyEverAnIpv4Host()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        Harness h;
        h.app->InitInstance();
        h.form().Actions().OpenWebAddress(address);
        QCOMPARE(h.opener.opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
    }
};

// Creates the application object Qt widgets need and runs every private slot, once per data row
// where a _data function exists.
QTEST_MAIN(TestApplication)
#include "TestApplication.moc"
