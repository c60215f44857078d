#pragma once

#include "config/CliLimits.h"
#include "report/ReportFormat.h"

#include <optional>
#include <QString>
#include <QStringList>

namespace quarnel {

inline constexpr int DEFAULT_WATCH_INTERVAL_S = 5;
inline constexpr int MAX_WATCH_INTERVAL_S = 3600;

struct CliOptions
{
    enum class Command
    {
        Scan,
        Adapters,
        Firewall,
        Apply,
        Help,
        Version
    };

    Command command = Command::Help;
    QString helpCommand; // Help: the command whose help is asked for; empty: all of them
    QString adapter; // name or IPv4 address; empty: the first usable adapter; ALL_ADAPTERS
    bool search = false; // adapters: search first and show each adapter's gateway count
    int waitMs = DEFAULT_WAIT_MS; // as long as the desktop tool waits for answers
    int repeat = 1; // searches sent, REPEAT_INTERVAL_MS apart
    bool watch = false; // scan: search again every watchIntervalS and tell what changed, until stopped
    int watchIntervalS = DEFAULT_WATCH_INTERVAL_S;
    OutputFormat format = OutputFormat::Table;
    CsvStyle csv; // --csv-separator: ',' unless told otherwise; never a byte order mark
    bool fix = false; // firewall: open it when it is closed
    // apply: the plan file, whether only to check it, where the access codes are, and how often
    // a lost request is sent again.
    QString planPath;
    bool dryRun = false;
    QString passwordFile;
    int retries = DEFAULT_RETRIES;
};

// `scan --adapter all`: every adapter's gateways, each with its adapter.
inline constexpr const char* ALL_ADAPTERS = "all";

// Between the searches of `scan --repeat`: the desktop tool's refresh tick.
inline constexpr int MAX_REPEAT = 100;

struct CliParseResult
{
    std::optional<CliOptions> options;
    QString error; // set when options is empty
};

// Reads the arguments after the program name.
CliParseResult ParseCliArguments(const QStringList& arguments);

// The help of every command, or of the one named.
QString CliUsage(const QString& command = {});
// "quarnel-cli 1.0.0" and a line break.
QString CliVersion();
// Every command, in the order of the help.
QStringList CliCommands();

} // namespace quarnel
