#pragma once

#include "report/ReportFormat.h"

#include <map>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace quarnel {

class CliPrompter;
class CQuarnelView;
class NetworkChangeSignal;
class NetworkInformation;

// What `scan --watch` follows of one gateway on one adapter.
struct WatchedGateway
{
    std::string ip;
    std::string description;
    std::string firmware;

    bool operator==(const WatchedGateway&) const = default;
};

// One search round's gateways, by adapter name and MAC address text.
using WatchRound = std::map<std::pair<std::string, std::string>, WatchedGateway>;

struct WatchEvent
{
    enum class Kind
    {
        Appeared,
        Changed,
        Disappeared,
    };
    Kind kind = Kind::Appeared;
    std::string adapter;
    std::string mac;
    WatchedGateway gateway;           // now; for Disappeared, as last heard
    std::vector<std::string> changed; // Changed: "ip", "description", "firmware"

    bool operator==(const WatchEvent&) const = default;
};

// Compares rounds. A gateway is gone only after `MISSES_TO_DISAPPEAR` rounds without it: a single
// lost reply (UDP) is no disappearance.
class WatchDiff
{
public:
    static constexpr int MISSES_TO_DISAPPEAR = 2;

    std::vector<WatchEvent> Next(const WatchRound& round);

private:
    struct Known
    {
        WatchedGateway gateway;
        int misses = 0;
    };
    std::map<std::pair<std::string, std::string>, Known> m_known;
};

// Which rounds tell that no gateway answered: the first of each spell of rounds in which nothing
// answered on any adapter. The rest of the spell would only repeat it every interval, pushing the
// events out of sight.
class QuietRounds
{
public:
    bool Next(bool anyAnswer)
    {
        const bool tell = !anyAnswer && !m_quiet;
        m_quiet = !anyAnswer;
        return tell;
    }

private:
    bool m_quiet = false;
};

// One line per event: text with a local time stamp, or one JSON object per line.
QString FormatWatchEvent(const WatchEvent& event, const QString& timeStamp, OutputFormat format);

// Searches every `intervalSeconds` on every usable adapter (the adapters followed as they come and
// go) and prints what appeared, changed or disappeared, until SIGINT or SIGTERM. A quiet spell
// gets the no-answer message on standard error, through `prompter` (the view's). Exit status 0.
int RunScanWatch(CQuarnelView& view, CliPrompter& prompter, NetworkInformation& information,
                 NetworkChangeSignal& changes, int intervalSeconds, OutputFormat format);

} // namespace quarnel
