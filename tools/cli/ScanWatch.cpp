/*
 * Turns repeated gateway searches into a stream of appeared, changed and disappeared lines.
 * RunScanWatch installs a WatchList as the view's gateway list, so whenever a search empties that
 * list, the view's current devices are gathered into a round keyed by adapter name and MAC text. A
 * timer takes the round once per interval, passes it to one WatchDiff, prints its events with
 * FormatWatchEvent and then starts the next search. WatchDiff keeps the last known state and miss
 * counts between rounds, so it must see every round, in order. SIGINT and SIGTERM only set an
 * atomic flag, which a 100 ms timer polls to leave the event loop.
 */
#include "ScanWatch.h"

#include "CliPrompter.h"
#include "config/core/GatewayChange.h"
#include "device/Cp1252.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayListPort.h"
#include "host/ConsoleText.h"
#include "host/NetworkChanges.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace quarnel {

// The first pass reports keys not seen before as Appeared and compares known keys on their three
// fields. The second pass counts a miss for each known key absent from the round. With
// MISSES_TO_DISAPPEAR at 2, a gateway missing in round 5 gets misses 1 and no event. If it is
// still missing in round 6, misses reaches 2, it is reported Disappeared and forgotten, so a later
// answer makes it Appeared again. If it answers in round 6 instead, misses goes back to 0.
std::vector<WatchEvent> WatchDiff::Next(const WatchRound& round)
{
    std::vector<WatchEvent> events;
    for (const auto& [key, gateway] : round) {
        auto known = m_known.find(key);
        if (known == m_known.end()) {
            // An appearance carries no changed-field list.
            events.push_back({WatchEvent::Kind::Appeared, key.first, key.second, gateway, {}});
            m_known.emplace(key, Known{gateway, 0});
            continue;
        }
        // Resetting here makes only consecutive missed rounds count toward a disappearance.
        known->second.misses = 0;
        std::vector<std::string> changed;
        const WatchedGateway& was = known->second.gateway;
        if (was.ip != gateway.ip) {
            changed.emplace_back("ip");
        }
        if (was.description != gateway.description) {
            changed.emplace_back("description");
        }
        if (was.firmware != gateway.firmware) {
            changed.emplace_back("firmware");
        }
        if (!changed.empty()) {
            events.push_back({WatchEvent::Kind::Changed, key.first, key.second, gateway, std::move(changed)});
            // The stored state is replaced only when something differed; ip, description and
            // firmware are the only fields compared.
            known->second.gateway = gateway;
        }
    }
    for (auto known = m_known.begin(); known != m_known.end();) {
        // Keys found in this round never get a miss, including those the first loop just added.
        if (!round.contains(known->first) && ++known->second.misses >= MISSES_TO_DISAPPEAR) {
            events.push_back({WatchEvent::Kind::Disappeared,
                              known->first.first,
                              known->first.second,
                              known->second.gateway,
                              {}});
            // erase returns the next element, so the iterator must not also be advanced.
            known = m_known.erase(known);
        } else {
            ++known;
        }
    }
    return events;
}

// Both formats carry the same fields; only Changed events list which fields changed. For example,
// a change of ip and firmware gives "ændret (ip, firmware)" in text and a "changed" array of the
// two names in JSON.
QString FormatWatchEvent(const WatchEvent& event, const QString& timeStamp, OutputFormat format)
{
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    if (format == OutputFormat::Json) {
        QJsonObject object;
        object.insert(QStringLiteral("time"), timeStamp);
        object.insert(QStringLiteral("event"),
                      event.kind == WatchEvent::Kind::Appeared  ? QStringLiteral("appeared")
                      : event.kind == WatchEvent::Kind::Changed ? QStringLiteral("changed")
                                                                : QStringLiteral("disappeared"));
        object.insert(QStringLiteral("adapter"), text(event.adapter));
        object.insert(QStringLiteral("mac"), text(event.mac));
        object.insert(QStringLiteral("ip"), text(event.gateway.ip));
        object.insert(QStringLiteral("description"), text(event.gateway.description));
        object.insert(QStringLiteral("firmware"), text(event.gateway.firmware));
        if (event.kind == WatchEvent::Kind::Changed) {
            QJsonArray changed;
            for (const std::string& field : event.changed) {
                changed.append(text(field));
            }
            object.insert(QStringLiteral("changed"), changed);
        }
        // Compact output plus a newline gives exactly one JSON object per line.
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
    }
    const QString what = event.kind == WatchEvent::Kind::Appeared ? QStringLiteral("fundet")
                         : event.kind == WatchEvent::Kind::Changed
                             ? QStringLiteral("ændret (%1)").arg(text([&] {
                                   std::string joined;
                                   for (const std::string& field : event.changed) {
                                       // No separator goes before the first name, so {"ip",
                                       // "firmware"} joins to "ip, firmware".
                                       joined += (joined.empty() ? "" : ", ") + field;
                                   }
                                   return joined;
                               }()))
                             : QStringLiteral("forsvundet");
    // The description is quoted because it may hold spaces, which would otherwise blur the
    // two-space column gaps.
    return QStringLiteral("%1  %2  %3  %4  %5  \"%6\"  %7\n")
        .arg(timeStamp, what, text(event.adapter), text(event.mac), text(event.gateway.ip),
             text(event.gateway.description), text(event.gateway.firmware));
}

namespace {

// Written from the signal handler and read by the stopCheck timer on the event loop.
std::atomic<bool> g_stop{false};

// Only the flag is set here; the quit itself happens on the event loop when the flag is polled.
extern "C" void RequestStop(int)
{
    g_stop.store(true);
}

// The rows are never shown; what the view heard is gathered before each search empties it.
class WatchList final : public GatewayListPort
{
public:
    // Keeps a reference, so the view must outlive the list. The other list callbacks do nothing
    // because no rows are ever shown.
    explicit WatchList(const CQuarnelView& view) : m_view(view) {}

    void ClearRows() override { Gather(); }
    void RebuildList() override {}
    std::optional<GatewayKey> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString&) override {}

    void Gather()
    {
        // A key seen again overwrites its earlier entry, so the round holds the latest values
        // heard for each adapter and MAC pair. A device without an answering adapter is looked up
        // as -1; when that misses the adapter table, the adapter name is empty.
        for (const auto& [key, record] : m_view.Devices()) {
            const auto adapter = m_view.Adapters().find(m_view.AnswerAdapter(key).value_or(-1));
            const std::string name =
                adapter != m_view.Adapters().end() ? adapter->second.name : std::string();
            // Wire texts are Windows-1252; what is printed is UTF-8.
            m_round[{name, record->GetMacText()}] = {record->GetIpText(), Cp1252ToUtf8(record->m_description),
                                                     Cp1252ToUtf8(record->GetSoftwareText())};
        }
    }
    // Rounds accumulate across every search-triggered gather since the last take, so a gateway
    // heard at any point in the interval is in the returned round, and the list starts empty
    // afterwards.
    WatchRound TakeRound()
    {
        Gather();
        return std::exchange(m_round, {});
    }

private:
    const CQuarnelView& m_view;
    WatchRound m_round;
};

} // namespace

// Setup order matters: the prompt capture, list and signal handlers are in place before the first
// search. The gateway list is reset to null after exec, before the local list it points to is
// destroyed.
int RunScanWatch(CQuarnelView& view, CliPrompter& prompter, NetworkInformation& information,
                 NetworkChangeSignal& changes, int intervalSeconds, OutputFormat format)
{
    // The view says "no answer" a fixed time after a search, which a short interval never lets
    // come, and a long one lets come every round: the rounds decide here instead.
    const CliPrompter::Capture noTimedNoAnswer(prompter, [](const PromptMessage& message) {
        // Other messages are still printed. Every message is answered Ok, so none of them waits
        // for input.
        if (message.caption != QString::fromUtf8(NO_ANSWER_CAPTION)) {
            PrintText(stderr, PromptLine(message) + QLatin1Char('\n'));
        }
        return PromptAnswer::Ok;
    });
    QuietRounds quiet;
    WatchList list(view);
    view.SetGatewayList(&list);
    // These handlers stay installed after the function returns.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    std::vector<NetworkAdapter> current;
    for (const auto& [number, adapter] : view.Adapters()) {
        current.push_back(adapter);
    }
    // The watch starts from the adapters the view holds now.
    AdapterWatch watch(changes, information);
    // Without the system's signal the adapters stay as read: the watch still runs.
    watch.Start(std::move(current), [&view](const AdapterList& adapters) {
        // A failed adapter read leaves the view on its previous adapters.
        if (adapters.status == AdapterListStatus::Ok) {
            view.OnAdaptersChanged(adapters.adapters);
        }
    });

    WatchDiff diff;
    QTimer round;
    // The interval is in milliseconds, so 5 seconds gives 5000.
    round.setInterval(intervalSeconds * 1000);
    QObject::connect(&round, &QTimer::timeout, [&] {
        // The round is taken before anything else, so it includes everything heard since the
        // previous search.
        const WatchRound heard = list.TakeRound();
        const QDateTime now = QDateTime::currentDateTime();
        // Converting to a fixed UTC offset makes the ISO text carry the offset explicitly.
        const QString stamp = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
        for (const WatchEvent& event : diff.Next(heard)) {
            PrintText(stdout, FormatWatchEvent(event, stamp, format));
        }
        // The flush lets a reader on a pipe see each round's events as soon as they are printed.
        std::fflush(stdout);
        // The message is built with the same caption the capture above drops, so only the first
        // empty round of a spell gets it.
        if (quiet.Next(!heard.empty())) {
            PrintText(stderr, PromptLine({NoAnswerText(view.IsFirewallUnchecked()),
                                          QString::fromUtf8(NO_ANSWER_CAPTION), PromptIcon::Warning,
                                          PromptButtons::Ok}) +
                                  QLatin1Char('\n'));
        }
        view.StartSearch();
        list.TakeRound(); // what StartSearch's emptying gathered belongs to the round just told
    });
    // The first search goes out at once and is told after one interval.
    QTimer stopCheck;
    // A stop request is noticed within about 100 ms.
    stopCheck.setInterval(100);
    QObject::connect(&stopCheck, &QTimer::timeout, [] {
        if (g_stop.load()) {
            QCoreApplication::quit();
        }
    });
    stopCheck.start();
    // This take discards devices the view held before the watch began, so the first told round
    // holds only answers to this search.
    view.StartSearch();
    list.TakeRound();
    round.start();
    // exec blocks until RequestStop's flag quits the loop; the exit status is 0 in every case.
    QCoreApplication::exec();
    view.SetGatewayList(nullptr);
    std::fflush(stdout);
    return 0;
}

} // namespace quarnel
