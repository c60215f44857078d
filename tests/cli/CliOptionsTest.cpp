/*
 * Tests the command-line parser ParseCliArguments, along with the help and version texts, against
 * tables of argument lists. Accepted lists must yield options whose command, adapter, wait,
 * format, repeat count and CSV separator match the table. Refused lists must yield no options and
 * an error that contains the offending word. Further tests check three things: CliUsage for one
 * command shows only that command's synopsis, CliVersion holds a three-part version number, and
 * the firewall and apply commands take their own options.
 */
#include "CliOptions.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

namespace quarnel {
namespace {

// One accepted argument list and the options it must parse to. Because repeat and csvSeparator
// have defaults, most rows leave them out, which also pins the parser's defaults at 1 and a comma.
struct GoodCase
{
    QStringList arguments;
    CliOptions::Command command;
    QString adapter;
    // Expected wait in milliseconds. Rows that give no --wait expect 3000, the parser's default.
    int waitMs;
    OutputFormat format;
    int repeat = 1;
    char csvSeparator = ',';
};

TEST(CliOptions, AcceptedArguments)
{
    using C = CliOptions::Command;
    // The rows cover both spellings of a valued option, '--wait 250' and '--wait=250'. They also
    // show that the word tab as separator must become '\t', that --wait is accepted on adapters
    // only together with --search, and that --help after a command still yields Help.
    const GoodCase cases[] = {
        {{"scan"}, C::Scan, "", 3000, OutputFormat::Table},
        {{"scan", "--adapter", "eth1", "--wait", "250", "--format", "json"},
         C::Scan,
         "eth1",
         250,
         OutputFormat::Json},
        {{"scan", "--adapter=198.51.100.1", "--wait=0", "--format=csv"},
         C::Scan,
         "198.51.100.1",
         0,
         OutputFormat::Csv},
        {{"scan", "--repeat", "5", "--wait=800"}, C::Scan, "", 800, OutputFormat::Table, 5},
        {{"scan", "--repeat=100"}, C::Scan, "", 3000, OutputFormat::Table, 100},
        {{"adapters", "--format", "csv"}, C::Adapters, "", 3000, OutputFormat::Csv},
        {{"scan", "--format", "csv", "--csv-separator", ";"}, C::Scan, "", 3000, OutputFormat::Csv, 1, ';'},
        {{"scan", "--csv-separator=tab", "--format=csv"}, C::Scan, "", 3000, OutputFormat::Csv, 1, '\t'},
        {{"adapters", "--format", "csv", "--csv-separator", ","}, C::Adapters, "", 3000, OutputFormat::Csv},
        {{"adapters", "--wait", "800", "--search"}, C::Adapters, "", 800, OutputFormat::Table},
        {{"scan", "--adapter", "all"}, C::Scan, "all", 3000, OutputFormat::Table},
        {{"scan", "--help"}, C::Help, "", 3000, OutputFormat::Table},
        {{"--help"}, C::Help, "", 3000, OutputFormat::Table},
    };
    // ASSERT_TRUE stops the test at the first list that gives no options, so no later line reads
    // through an empty result.
    for (const GoodCase& c : cases) {
        const CliParseResult result = ParseCliArguments(c.arguments);
        // The failure message shows the arguments joined by spaces, followed by the parser's
        // error, so the failing row can be found.
        ASSERT_TRUE(result.options) << c.arguments.join(' ').toStdString() << ": "
                                    << result.error.toStdString();
        EXPECT_EQ(result.options->command, c.command);
        EXPECT_EQ(result.options->adapter, c.adapter);
        EXPECT_EQ(result.options->waitMs, c.waitMs);
        EXPECT_EQ(result.options->format, c.format);
        EXPECT_EQ(result.options->repeat, c.repeat);
        EXPECT_EQ(result.options->csv.separator, c.csvSeparator);
        EXPECT_FALSE(result.options->csv.byteOrderMark); // scripts read stdout; no BOM there
    }
}

TEST(CliOptions, RefusedArgumentsSayWhatIsWrong)
{
    // Each pair holds refused arguments and a fragment the error must contain, mostly the refused
    // word or option itself. The limits shown: --wait refuses negatives, 600001 and a unit suffix;
    // --repeat refuses 0, 101 and trailing letters; --adapter all is refused for firewall and
    // apply; '|' and ';;' are refused as separators, while ';', ',' and tab pass.
    const std::pair<QStringList, const char*> cases[] = {
        {{}, "kommando"},
        {{"search"}, "search"},
        {{"scan", "--wait"}, "--wait"},
        {{"scan", "--wait", "-5"}, "-5"},
        {{"scan", "--wait", "600001"}, "600001"},
        {{"scan", "--wait", "1s"}, "1s"},
        {{"scan", "--format", "xml"}, "xml"},
        {{"scan", "--adapter", ""}, "--adapter"},
        {{"scan", "extra"}, "extra"},
        {{"adapters", "--adapter", "eth0"}, "--adapter"},
        {{"adapters", "--wait", "10"}, "--wait"}, // nothing to wait for without --search
        {{"adapters", "--search=yes"}, "--search"},
        {{"scan", "--search"}, "--search"},
        {{"firewall", "--adapter", "all"}, "all"},
        {{"apply", "a.csv", "--adapter", "all"}, "all"},
        {{"scan", "--repeat", "0"}, "--repeat"},
        {{"scan", "--repeat", "101"}, "101"},
        {{"scan", "--repeat", "3x"}, "3x"},
        {{"adapters", "--repeat", "2"}, "--repeat"},
        {{"scan", "--allow-real-network"}, "--allow-real-network"},
        {{"firewall", "--format", "csv"}, "--format"},
        {{"firewall", "--fix=yes"}, "--fix"},
        {{"scan", "--fix"}, "--fix"},
        {{"scan", "--csv-separator", "|"}, "|"},
        {{"scan", "--csv-separator", ";;"}, ";;"},
        {{"scan", "--csv-separator"}, "--csv-separator"},
        {{"firewall", "--csv-separator", ";"}, "--csv-separator"},
        {{"apply"}, "planens fil"},
        {{"apply", "a.csv", "b.csv"}, "b.csv"},
        {{"apply", "a.csv", "--format", "csv"}, "csv"},
        {{"apply", "a.csv", "--csv-separator", ";"}, "--csv-separator"},
        {{"apply", "a.csv", "--retries", "21"}, "21"},
        {{"apply", "a.csv", "--dry-run=no"}, "--dry-run"},
        {{"scan", "--dry-run"}, "--dry-run"},
        {{"scan", "--password-file", "codes"}, "--password-file"},
    };
    for (const auto& [arguments, mention] : cases) {
        const CliParseResult result = ParseCliArguments(arguments);
        EXPECT_FALSE(result.options) << arguments.join(' ').toStdString();
        // contains is a substring test, so the fragment need only occur somewhere in the message.
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(mention))) << result.error.toStdString();
    }
}

// Without a command the message names every command there is.
TEST(CliOptions, TheMissingCommandMessageNamesEveryCommand)
{
    // An empty argument list is the missing-command case. Its error is checked for every name
    // CliCommands returns.
    const QString error = ParseCliArguments({}).error;
    const QStringList commands = CliCommands();
    // Pins both the set and the order of the commands, so adding a command means changing this
    // list as well.
    EXPECT_EQ(commands, (QStringList{"scan", "adapters", "firewall", "set", "password", "key", "apply"}));
    for (const QString& command : commands) {
        EXPECT_TRUE(error.contains(command)) << command.toStdString() << ": " << error.toStdString();
    }
}

// --version, and the help of one command: its synopsis and details, not the others'.
TEST(CliOptions, VersionAndTheHelpOfOneCommand)
{
    // --version parses to the Version command, while the text itself comes from CliVersion.
    const CliParseResult version = ParseCliArguments({"--version"});
    ASSERT_TRUE(version.options);
    EXPECT_EQ(version.options->command, CliOptions::Command::Version);
    EXPECT_TRUE(CliVersion().startsWith("quarnel-cli ")) << CliVersion().toStdString();
    // The anchored pattern pins the whole text: the program name, three dot-separated numbers and
    // exactly one trailing newline.
    EXPECT_TRUE(CliVersion().contains(QRegularExpression("^quarnel-cli \\d+\\.\\d+\\.\\d+\n$")));

    // Each row pairs arguments that ask for help with the expected helpCommand. -h acts like
    // --help, 'help firewall' names the command, and plain --help leaves helpCommand empty.
    const struct
    {
        QStringList arguments;
        const char* command;
    } asked[] = {{{"scan", "--help"}, "scan"},
                 {{"apply", "plan.csv", "-h"}, "apply"},
                 {{"help", "firewall"}, "firewall"},
                 {{"--help"}, ""}};
    for (const auto& a : asked) {
        const CliParseResult parsed = ParseCliArguments(a.arguments);
        ASSERT_TRUE(parsed.options) << a.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.options->command, CliOptions::Command::Help);
        EXPECT_EQ(parsed.options->helpCommand, QLatin1String(a.command));
    }

    // CliUsage with no argument gives the full text, which each command's own help is compared
    // against.
    const QString all = CliUsage();
    for (const QString& command : CliCommands()) {
        const QString own = CliUsage(command);
        EXPECT_TRUE(own.contains("quarnel-cli " + command + " ")) << own.toStdString();
        // The command's details must appear as a line that starts with the command name, then
        // spaces, then text.
        EXPECT_TRUE(own.contains(QRegularExpression("\n" + command + " +\\S"))) << own.toStdString();
        EXPECT_TRUE(own.contains("Afslutningskode") || own.contains("For ")) << own.toStdString();
        for (const QString& other : CliCommands()) {
            if (other != command) {
                // No other command's synopsis may appear in this command's help.
                EXPECT_FALSE(own.contains("quarnel-cli " + other + " ")) << command.toStdString();
            }
        }
        EXPECT_TRUE(all.contains("quarnel-cli " + command + " "));
        // Each command's own help must be strictly shorter than the full usage.
        EXPECT_LT(own.size(), all.size());
    }
    // The options set, password and key share come with each of them.
    for (const char* command : {"set", "password", "key"}) {
        // set, password and key share --password-stdin and --retries, so each one's help lists
        // them; scan's help must not list --password-stdin.
        EXPECT_TRUE(CliUsage(command).contains("--password-stdin")) << command;
        EXPECT_TRUE(CliUsage(command).contains("--retries")) << command;
    }
    EXPECT_FALSE(CliUsage("scan").contains("--password-stdin"));
    // set tells what happens to the parts of a fixed address that are not given.
    EXPECT_TRUE(CliUsage("set").contains("beholder gatewayens nuværende værdi"));
}

TEST(CliOptions, FirewallTakesAnAdapterAndTheRepair)
{
    const CliParseResult plain = ParseCliArguments({"firewall"});
    ASSERT_TRUE(plain.options);
    EXPECT_EQ(plain.options->command, CliOptions::Command::Firewall);
    // Without --fix, the repair flag stays false.
    EXPECT_FALSE(plain.options->fix);
    const CliParseResult fix = ParseCliArguments({"firewall", "--adapter", "eth1", "--fix"});
    ASSERT_TRUE(fix.options);
    EXPECT_EQ(fix.options->adapter, "eth1");
    EXPECT_TRUE(fix.options->fix);
}

TEST(CliOptions, ApplyTakesThePlanAndItsOptions)
{
    const CliParseResult plain = ParseCliArguments({"apply", "site.csv"});
    ASSERT_TRUE(plain.options) << plain.error.toStdString();
    EXPECT_EQ(plain.options->command, CliOptions::Command::Apply);
    EXPECT_EQ(plain.options->planPath, "site.csv");
    EXPECT_FALSE(plain.options->dryRun);
    // apply's defaults: no dry run and 2 retries.
    EXPECT_EQ(plain.options->retries, 2);

    // Options may come before the plan path, and --password-file is given in its '=' form here.
    const CliParseResult full = ParseCliArguments({"apply", "--dry-run", "--password-file=codes", "--retries", "5",
                                                   "--repeat", "3", "--format", "json", "site.csv"});
    ASSERT_TRUE(full.options) << full.error.toStdString();
    EXPECT_EQ(full.options->planPath, "site.csv");
    EXPECT_TRUE(full.options->dryRun);
    EXPECT_EQ(full.options->passwordFile, "codes");
    EXPECT_EQ(full.options->retries, 5);
    EXPECT_EQ(full.options->repeat, 3);
    EXPECT_EQ(full.options->format, OutputFormat::Json);
    // For apply, the format word text parses to Table.
    EXPECT_EQ(ParseCliArguments({"apply", "site.csv", "--format", "text"}).options->format, OutputFormat::Table);
}

} // namespace
} // namespace quarnel
