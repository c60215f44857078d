// The application as an attacker on the installer's network meets it: built as the program builds
// itself (real sockets, real message boxes), shown on the test display, and fed hostile datagrams
// addressed to its reply port. Checks that it stays alive, responsive and bounded in memory, and
// that a real gateway is still listed afterwards. It opens sockets, so it runs only inside the
// private test network, with the simulator on the gateway side:
//
//   netns-run --gui --gateway-cmd "quarnel-gatewaysim --v2 2" -- quarnel-hostile-datagrams [options]
//
//   --expect-login-gating   unsolicited log-in answers may open at most one message box
//   --max-stall-ms MS       longest the event loop may stand still (default 2000)
//   --max-growth-mb MB      how much the resident memory may grow (default 300)
#include "device/DatagramSource.h"
#include "device/GatewayRecordV2.h"
#include "device/V1Messages.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "gatewaysim/GatewayCodec.h"
#include "gatewaysim/guard/NetnsGuard.h"
#include "shell/CMainFrame.h"
#include "shell/CQuarnelApp.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUdpSocket>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quarnel;
using Bytes = std::vector<uint8_t>;

namespace {

// Number of datagrams per phase. The flood sends each reply with a MAC and address of its own.
// FREEZE_LIMIT_MS is how long the watchdog lets the event loop stand still before it ends the
// process with exit code 3.
constexpr int FLOOD_REPLIES = 20000;
constexpr int UNSOLICITED_ANSWERS = 200;
constexpr int MUTATED_REPLIES = 2000;
constexpr int FREEZE_LIMIT_MS = 10000;
// The tooltip check passes only when this markup reaches the tooltip as escaped text, because a
// tooltip that rendered it as HTML would turn the img tag into an image rather than these
// characters.
const QString HTML_DESCRIPTION = QStringLiteral("<img src=\"/dev/zero\">");

int64_t NowMs()
{
    // steady_clock, so stall figures are not moved by wall-clock changes; the watchdog thread and
    // the GUI thread both read it.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// /proc/self/statm gives total pages, then resident pages. Resident pages times the page size,
// divided by 1 MiB and rounded down, is the result: 51200 pages of 4096 bytes give 200. Returns 0
// when the file cannot be opened or read.
long ResidentMb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

void Wait(int milliseconds)
{
    // A nested event loop rather than a sleep, so sockets, timers and the application's own
    // handlers keep running during the wait.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // done is checked before the first wait, so a condition that already holds returns at once;
    // otherwise it is polled every 20 ms, with the event loop running between polls, until it
    // holds (true) or the deadline passes (false).
    const int64_t until = NowMs() + timeoutMs;
    while (!done()) {
        if (NowMs() > until) {
            return false;
        }
        Wait(20);
    }
    return true;
}

int VisibleMessageBoxes()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
            ++count;
        }
    }
    return count;
}

// Watches the event loop from its own timer, which runs in every nested loop a message box opens:
// how long it stood still, how many boxes were open at once, and the highest resident memory.
// A thread of its own ends the run when the loop stops altogether.
class Monitor final
{
public:
    // m_lastBeat is set before the thread starts; left at 0, the watchdog's first reading would be
    // the whole steady-clock time and would end the run at once.
    Monitor()
    {
        m_tick.setInterval(20);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { Tick(); });
        m_tick.start();
        m_lastBeat = NowMs();
        m_watchdog = std::thread([this] { Watch(); });
    }
    // The watchdog notices m_stop within one 200 ms sleep, so the join does not block for long.
    ~Monitor()
    {
        m_stop = true;
        m_watchdog.join();
    }

    void SetPhase(const char* phase)
    {
        // Only the pointer is stored; callers pass string literals, so the watchdog can still
        // print it after the phase has moved on.
        m_phase = phase;
        std::printf("phase: %s\n", phase);
        std::fflush(stdout);
    }
    // The peak memory is kept across phases, so PeakMb covers the run from construction on.
    void ResetFigures()
    {
        m_maxStallMs = 0;
        m_maxBoxes = 0;
        m_lastBeat = NowMs();
    }
    // While set, every open message box is closed as soon as it is seen.
    void SetClosingBoxes(bool closing) { m_closing = closing; }
    int64_t MaxStallMs() const { return m_maxStallMs; }
    int MaxBoxes() const { return m_maxBoxes; }
    long PeakMb() const { return m_peakMb; }

private:
    void Tick()
    {
        // The gap between two ticks is the stall: with the 20 ms interval, a gap of 2020 ms means
        // the loop was held for about 2 seconds. m_lastBeat is atomic because the watchdog reads
        // it; the other figures are touched only on the GUI thread.
        const int64_t now = NowMs();
        m_maxStallMs = std::max(m_maxStallMs, now - m_lastBeat.load());
        m_lastBeat = now;
        m_maxBoxes = std::max(m_maxBoxes, VisibleMessageBoxes());
        m_peakMb = std::max(m_peakMb, ResidentMb());
        if (m_closing) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                    // done() ends the box's nested event loop, which lets the code that opened it
                    // carry on.
                    box->done(QMessageBox::Ok);
                }
            }
        }
    }
    // Runs on its own thread, so it keeps checking while the GUI thread is stuck. _exit skips
    // destructors and stdio flushing, which is why every stream is flushed first; a blocked GUI
    // thread could not be joined anyway.
    void Watch()
    {
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int64_t still = NowMs() - m_lastBeat.load();
            if (still > FREEZE_LIMIT_MS) {
                std::fprintf(stderr, "FAIL: the application stood still for %lld ms in phase '%s' (resident %ld MB)\n",
                             static_cast<long long>(still), m_phase.load(), ResidentMb());
                std::fflush(nullptr);
                _exit(3);
            }
        }
    }

    QTimer m_tick;
    std::atomic<int64_t> m_lastBeat{0};
    std::atomic<const char*> m_phase{"start"};
    std::atomic<bool> m_stop{false};
    std::thread m_watchdog;
    int64_t m_maxStallMs = 0;
    int m_maxBoxes = 0;
    long m_peakMb = 0;
    bool m_closing = false;
};

class Attacker final
{
public:
    Attacker()
    {
        // The target comes from QUARNEL_TOOL_IP1, with a fixed fallback; the socket binds to any
        // IPv4 address on a port the system picks.
        m_target = QHostAddress(qEnvironmentVariable("QUARNEL_TOOL_IP1", QStringLiteral("192.0.2.1")));
        m_socket.bind(QHostAddress::AnyIPv4, 0);
    }
    void Send(const Bytes& datagram)
    {
        // The return of writeDatagram is not checked, so Sent counts calls, not datagrams that
        // were delivered.
        m_socket.writeDatagram(reinterpret_cast<const char*>(datagram.data()),
                               static_cast<qint64>(datagram.size()), m_target, REPLY_PORT);
        ++m_sent;
    }
    int Sent() const { return m_sent; }

private:
    QUdpSocket m_socket;
    QHostAddress m_target;
    int m_sent = 0;
};

MacAddress Mac(uint8_t group, uint32_t n)
{
    // The group goes in the second byte and n, most significant byte first, in the last four:
    // Mac(0x77, 258) gives 02:77:00:00:01:02. Each phase uses its own group.
    return {0x02, group, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

// Only the MAC, description and address vary; type, netmask, port and the value passed to the
// encoder are fixed.
Bytes V1Reply(const MacAddress& mac, const std::string& description, uint32_t ip)
{
    GatewayRecord record;
    record.m_mac = mac;
    record.m_type = 2;
    record.m_description = description;
    record.m_ip = ip;
    record.m_netmask = 0xFFFFFF00u;
    record.m_port = 7211;
    return EncodeV1StatusReply(record, 60);
}

// Unlike V1Reply, the address is fixed, so only the MAC and description vary.
Bytes V2Reply(const MacAddress& mac, const std::string& description)
{
    GatewayRecordV2 record;
    record.m_mac = mac;
    record.m_type = 3;
    record.m_productCode = "PIC";
    record.m_pid = 135;
    record.m_description = description;
    record.m_hostname = "host";
    record.m_ip = 0xC0000263u;
    record.m_netmask = 0xFFFFFF00u;
    return EncodeV2StatusReply(record, 60);
}

// Frames that lie about themselves: every cut of two real replies, real replies with bytes
// changed, noise behind the frame magic, unknown commands and the largest datagrams UDP carries.
std::vector<Bytes> LyingFrames()
{
    std::vector<Bytes> frames;
    const Bytes v1 = V1Reply(Mac(0x88, 1), "cut", 0xC0000264u);
    const Bytes v2 = V2Reply(Mac(0x88, 2), "cut");
    for (const Bytes* reply : {&v1, &v2}) {
        // Each prefix stops at least one byte short: an N-byte reply gives N frames, the empty one
        // included.
        for (size_t length = 0; length < reply->size(); ++length) {
            frames.emplace_back(reply->begin(), reply->begin() + static_cast<long>(length));
        }
    }
    // The fixed seed gives the same mutated and noise frames on every run, so a failure can be
    // repeated.
    std::mt19937 dice(20240305);
    for (int i = 0; i < MUTATED_REPLIES; ++i) {
        // v1 and v2 alternate; one to four random positions are overwritten, and the same position
        // may be hit twice.
        Bytes mutated = i % 2 == 0 ? v1 : v2;
        for (int changes = 1 + static_cast<int>(dice() % 4); changes > 0; --changes) {
            mutated[dice() % mutated.size()] = static_cast<uint8_t>(dice());
        }
        frames.push_back(std::move(mutated));
    }
    for (int i = 0; i < 200; ++i) {
        // The length runs from 2 to 1501 bytes, so the two header bytes copied below always fit.
        Bytes noise(2 + dice() % 1500);
        for (uint8_t& b : noise) {
            b = static_cast<uint8_t>(dice());
        }
        noise[0] = v1[0];
        noise[1] = (i % 2 == 0 ? v1 : v2)[1];
        frames.push_back(std::move(noise));
    }
    for (uint16_t command : {uint16_t{0x0000}, uint16_t{0x0599}, uint16_t{0xFFFF}, V1_KEY_REPLY, V1_ACCEPTED}) {
        // Each command is sent with a 40-byte payload of 0x41 bytes.
        frames.push_back(BuildV1Frame(command, Mac(0x88, 3), Bytes(40, 0x41)));
    }
    // 65507 is the largest IPv4 UDP payload: 65535 less the 20-byte IP header and 8-byte UDP
    // header. The first frame repeats v1's two leading bytes throughout, the second puts v2's
    // second byte at every odd position, and the third packs as many whole copies of v1 as fit.
    constexpr size_t LARGEST = 65507;
    Bytes magic(LARGEST);
    for (size_t i = 0; i < LARGEST; ++i) {
        magic[i] = i % 2 == 0 ? v1[0] : v1[1];
    }
    frames.push_back(magic);
    for (size_t i = 1; i < LARGEST; i += 2) {
        magic[i] = v2[1];
    }
    frames.push_back(magic);
    Bytes repeated;
    while (repeated.size() + v1.size() <= LARGEST) {
        repeated.insert(repeated.end(), v1.begin(), v1.end());
    }
    frames.push_back(repeated);
    return frames;
}

struct Options
{
    // The defaults match those given for the command-line options.
    bool expectLoginGating = false;
    int maxStallMs = 2000;
    long maxGrowthMb = 300;
};

class Run final
{
public:
    Run(CQuarnelApp& app, Monitor& monitor, Options options)
        : m_app(app), m_monitor(monitor), m_options(options), m_model(app.Form()->List().Model())
    {}

    // Order matters: the MACs listed by the first search are recorded before any phase, and memory
    // is measured against the resident size at that point. The stall limit is checked against the
    // flood only, since Flood resets the figures, while memory growth uses the peak since the
    // Monitor was built. Only the start-up failure returns early; later failures are counted and
    // give 1 at the end.
    int Go()
    {
        m_monitor.SetPhase("the first search");
        if (!WaitUntil([this] { return m_model.rowCount() > 0; }, 5000)) {
            return Fail("no simulated gateway was listed after start-up");
        }
        // Gives replies that arrive after the first listed gateway time to be listed before the
        // MACs are recorded.
        Wait(700);
        for (const GatewayRow& row : m_model.Rows()) {
            m_legitimate.append(row.texts[COLUMN_MAC]);
        }
        const long baseMb = ResidentMb();
        std::printf("gateways listed at start-up: %lld, resident %ld MB\n",
                    static_cast<long long>(m_legitimate.size()), baseMb);

        HtmlDescription();
        UnsolicitedAnswers();
        m_monitor.SetPhase("lying frames");
        m_monitor.ResetFigures();
        for (const Bytes& frame : LyingFrames()) {
            m_attacker.Send(frame);
        }
        Wait(1000);
        Flood();
        Check(m_monitor.MaxStallMs() <= m_options.maxStallMs,
              QStringLiteral("the event loop stood still for %1 ms during the flood").arg(m_monitor.MaxStallMs()));
        const long grownMb = m_monitor.PeakMb() - baseMb;
        Check(grownMb <= m_options.maxGrowthMb, QStringLiteral("resident memory grew by %1 MB").arg(grownMb));
        std::printf("datagrams sent: %d; longest stand-still in the flood: %lld ms; memory growth: %ld MB\n",
                    m_attacker.Sent(), static_cast<long long>(m_monitor.MaxStallMs()), grownMb);

        LegitimateGatewayAfterwards();
        return m_failures == 0 ? 0 : 1;
    }

private:
    // Fail prints and returns 1 without counting; Check counts, so Go's result reflects every
    // check that failed.
    int Fail(const QString& why)
    {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));
        return 1;
    }
    void Check(bool ok, const QString& why)
    {
        if (!ok) {
            Fail(why);
            ++m_failures;
        }
    }
    std::optional<int> RowOf(const MacAddress& mac) const
    {
        // The MAC text comes from GatewayRecord::GetMacText, so it is in the same format RowOfMac
        // looks rows up by.
        GatewayRecord record;
        record.m_mac = mac;
        return m_model.RowOfMac(QString::fromStdString(record.GetMacText()));
    }

    void HtmlDescription()
    {
        m_monitor.SetPhase("an HTML description, shown in a tooltip");
        m_attacker.Send(V1Reply(m_htmlMac, HTML_DESCRIPTION.toStdString(), 0xC0000250u));
        // The second gateway's 240-character bold description is what tests the width cap on the
        // description column below.
        m_attacker.Send(V2Reply(Mac(0x66, 2), "<b>" + std::string(240, 'W') + "</b>"));
        // The rest of this phase is skipped on timeout, since it reads the rows of both gateways.
        if (!WaitUntil([this] { return RowOf(m_htmlMac).has_value() && RowOf(Mac(0x66, 2)).has_value(); }, 3000)) {
            Check(false, QStringLiteral("the gateways with HTML descriptions were not listed"));
            return;
        }
        CListCtrlEx* table = m_app.Form()->Table();
        // RowOf has a value here because the wait above succeeded.
        const QModelIndex cell = m_model.index(*RowOf(m_htmlMac), COLUMN_DESCRIPTION);
        Check(m_model.data(cell, Qt::DisplayRole).toString() == HTML_DESCRIPTION,
              QStringLiteral("the cell does not show the description as sent"));
        table->scrollTo(cell);
        const QPoint at = table->visualRect(cell).center();
        // A ToolTip help event at the cell's centre, sent to the viewport, stands in for the
        // pointer hovering there.
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        Wait(200);
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        // The description as sent, then the line naming the adapter the gateway answered on.
        Check(QToolTip::isVisible() &&
                  shown.toPlainText().startsWith(HTML_DESCRIPTION + QStringLiteral("\nSvarede på: ")),
              QStringLiteral("the tooltip shows '%1'").arg(shown.toPlainText()));
        QToolTip::hideText();

        const int width = table->horizontalHeader()->sectionSize(COLUMN_DESCRIPTION);
        // The cap is the larger of WIDTH_CAP_PERCENT of the viewport width and
        // WIDTH_CAP_MIN_CHARACTERS average characters, so a narrow window still allows a readable
        // column.
        const int cap = std::max(table->viewport()->width() * GatewayList::WIDTH_CAP_PERCENT / 100,
                                 table->fontMetrics().averageCharWidth() * GatewayList::WIDTH_CAP_MIN_CHARACTERS);
        Check(width <= cap, QStringLiteral("a long description widened its column to %1 px").arg(width));
    }

    void UnsolicitedAnswers()
    {
        m_monitor.SetPhase("unsolicited log-in answers for the selected gateway");
        // Selecting the gateway from the HTML phase makes these answers concern the selected
        // gateway.
        m_app.Form()->Table()->selectRow(*RowOf(m_htmlMac));
        Wait(100);
        m_monitor.ResetFigures();
        for (int i = 0; i < UNSOLICITED_ANSWERS; ++i) {
            m_attacker.Send(EncodeV1Answer(m_htmlMac, V1_ANSWER_WRONG_PASSWORD));
        }
        // Boxes opened by the answers run nested event loops; this wait ends once they are closed.
        QTimer::singleShot(2000, [this] { m_monitor.SetClosingBoxes(true); });
        Wait(2000);
        WaitUntil([] { return VisibleMessageBoxes() == 0; }, 10000);
        Wait(300);
        m_monitor.SetClosingBoxes(false);
        std::printf("unsolicited answers: %d; message boxes open at once: %d\n", UNSOLICITED_ANSWERS,
                    m_monitor.MaxBoxes());
        // Without the option, the box count is only printed.
        if (m_options.expectLoginGating) {
            Check(m_monitor.MaxBoxes() <= 1,
                  QStringLiteral("%1 message boxes were open at once").arg(m_monitor.MaxBoxes()));
        }
    }

    void Flood()
    {
        m_monitor.SetPhase("a flood of replies");
        m_monitor.ResetFigures();
        // Every reply has a new MAC and address, so each can add a row; the row count after the
        // flood is printed, not checked.
        for (int i = 0; i < FLOOD_REPLIES; ++i) {
            m_attacker.Send(V1Reply(Mac(0x77, static_cast<uint32_t>(i)), "flood",
                                    0x0A000000u | static_cast<uint32_t>(i)));
            if (i % 500 == 499) {
                Wait(10); // bounded: the queue of the system is the same size on every run
            }
        }
        // Lets the replies still queued be handled before the figures are read.
        Wait(1500);
        std::printf("rows after the flood: %d\n", m_model.rowCount());
    }

    void LegitimateGatewayAfterwards()
    {
        m_monitor.SetPhase("a new search, answered by the simulator");
        // Only the MACs recorded at start-up are required; rows added by the earlier phases do not
        // matter.
        m_app.View().StartSearch();
        const bool listed = WaitUntil(
            [this] {
                for (const QString& mac : m_legitimate) {
                    if (!m_model.RowOfMac(mac)) {
                        return false;
                    }
                }
                return true;
            },
            10000);
        Check(listed, QStringLiteral("the simulated gateways were not listed again after the attack"));
    }

    CQuarnelApp& m_app;
    Monitor& m_monitor;
    Options m_options;
    GatewayListModel& m_model;
    Attacker m_attacker;
    QStringList m_legitimate;
    // Used by both the HTML phase and the log-in answer phase.
    const MacAddress m_htmlMac = Mac(0x66, 1);
    int m_failures = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    std::string why;
    // The check comes before QApplication and any socket; exit code 2 covers this refusal and bad
    // arguments, 1 a failed run, and 3 the watchdog's freeze.
    if (!InHarnessNamespace(&why)) {
        std::fprintf(stderr, "quarnel-hostile-datagrams: refusing to open sockets here: %s\n", why.c_str());
        return 2;
    }
    QApplication application(argc, argv);
    Options options;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--expect-login-gating")) {
            options.expectLoginGating = true;
        } else if (arguments[i] == QLatin1String("--max-stall-ms") && i + 1 < arguments.size()) {
            options.maxStallMs = arguments[++i].toInt();
        } else if (arguments[i] == QLatin1String("--max-growth-mb") && i + 1 < arguments.size()) {
            options.maxGrowthMb = arguments[++i].toLong();
        } else {
            std::fprintf(stderr, "quarnel-hostile-datagrams: unknown argument %s\n", qPrintable(arguments[i]));
            return 2;
        }
    }
    // Set before the application object is built.
    QCoreApplication::setOrganizationName(QStringLiteral("Halmor Quarnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quarnel"));

    const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Built before the application, so its timer and watchdog already run during InitInstance, and
    // destroyed after it.
    Monitor monitor;
    CQuarnelApp app;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "FAIL: the application did not start\n");
        return 1;
    }
    const int status = Run(app, monitor, options).Go();
    std::printf("%s after %lld ms\n", status == 0 ? "PASS" : "FAIL", static_cast<long long>(clock.elapsed()));
    return status;
}
