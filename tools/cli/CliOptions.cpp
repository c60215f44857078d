/*
 * Builds the command-line tool's help text from one static table, and turns the argument list into
 * a CliOptions value or an error message. kCommands is the single source for command names,
 * synopses, details and exit codes. CliCommands lists its names in order, and CliUsage joins the
 * entries asked for and adds the options shared by set, password and key. ParseCliArguments uses
 * CliCommands to check the target of `help COMMAND`. It picks the command from the first argument,
 * walks the rest once accepting each option only for the commands it belongs to, and then checks
 * combinations that span several options.
 */
#include "CliOptions.h"

namespace quarnel {

namespace {

// One command's part of the help: its synopsis lines, then what it does and its options.
struct CommandHelp
{
    // Matched exactly, case included, against the command asked for; CliCommands returns these in
    // table order.
    const char* name;
    // One or more usage lines, each ending in a line break, read as UTF-8 because they hold Danish
    // letters.
    const char* synopsis;
    const char* details;
    // Several entries point at the same text; CliUsage adds a text only once, so kSharedExitCodes
    // appears a single time in the full help.
    const char* exitCodes;
};

// The options and rules set, password and key share; shown with each of them.
constexpr const char* kSharedSynopsis =
    "    FÆLLES: [--adapter NAVN-ELLER-ADRESSE] [--wait MS] [--retries N] [--format text|json]\n"
    "            [--password-file FIL | --password-stdin]\n";
// Added after key's details in the full help, or after the details of set, password or key when
// only that command is asked about, so it appears exactly once either way.
constexpr const char* kSharedDetails =
    "          Fælles for set, password og key:\n"
    "          --wait     hvor længe der søges efter gatewayen (standard 3000 ms)\n"
    "          --retries  hver forespørgsel, gatewayen ikke svarer på (søgningen efter den, log-in,\n"
    "                     session, parametrene), sendes igen op til N gange, hver med sin egen\n"
    "                     tælling og altid med de samme data (standard 2, højst 20)\n"
    "          --verify   (set) søg bagefter og kontrollér, at gatewayen viser de nye værdier\n"
    "          Adgangskoder og nøgler står aldrig på kommandolinjen: de læses fra en fil, som kun\n"
    "          du kan læse (chmod 600; første linje), fra standard input (--...-stdin; én linje,\n"
    "          ikke tom) eller fra terminalen uden ekko. Gatewayens nuværende adgangskode bruges kun,\n"
    "          når den beder om en (v1 password og key spørger altid; tom: ingen).\n"
    "          I text-format skrives resultatet på standard output, når det er udført, og ellers på\n"
    "          standard error; json skriver altid resultatet på standard output.\n";

// Shared by set, password and key, and printed once per usage text because CliUsage skips
// exit-code text it already holds.
constexpr const char* kSharedExitCodes =
    "For set, password og key: 0 udført og bekræftet, 1 afvist (NAK, forkert adgangskode, eller\n"
    "--verify fandt andre værdier), 2 forkert brug eller ugyldige værdier (intet sendt), 3 intet svar.\n";

// The order here is the order of the help, of CliCommands and of the missing-command message,
// whose last name follows the word for "or".
constexpr CommandHelp kCommands[] = {
    {"scan",
     "  quarnel-cli scan [--adapter NAVN-ELLER-ADRESSE|all] [--wait MS] [--repeat N]\n"
     "                   [--format table|csv|json] [--csv-separator ,|;|tab]\n"
     "  quarnel-cli scan --watch [--interval S] [--format table|json]\n",
     "scan      søger efter gateways gennem alle netkort og udskriver listen over dem, der svarede\n"
     "          på det valgte netkort.\n"
     "          --adapter  netkortets navn (fx eth0) eller IPv4-adresse; uden: det første netkort;\n"
     "                     all: alle netkorts gateways, med en kolonne for netkortet (json: \"adapter\")\n"
     "          --wait     hvor længe der ventes på svar efter sidste søgning, i millisekunder\n"
     "                     (standard 3000)\n"
     "          --repeat   send søgningen N gange med 300 ms mellemrum og saml svarene efter\n"
     "                     MAC-adresse, til et net der taber pakker (standard 1, højst 100)\n"
     "          --watch    søg igen hvert S. sekund (--interval, standard 5) på alle netkort og skriv\n"
     "                     hver gateway, der dukker op, ændres eller forsvinder; svarer ingen, skrives\n"
     "                     det én gang på standard fejl, til nogen svarer igen; Ctrl-C stopper\n"
     "          --format   table (standard), csv eller json (json: kolonnernes tekster under \"columns\"\n"
     "                     og alle felter under \"record\", tal som tal, fx \"port\" og \"uptime\" i\n"
     "                     sekunder)\n"
     "          --csv-separator\n"
     "                     skilletegnet i csv: , (standard), ; (som et dansk regneark vil have\n"
     "                     det) eller tab\n"
     "          Tekster fra netværket skrives aldrig med styretegn (U+0000-U+001F, U+007F-U+009F):\n"
     "          json bevarer dem som \\u00XX, csv og table viser U+FFFD (\xEF\xBF\xBD) i stedet.\n"
     "          Gik svar tabt under søgningen, siger scan hvor mange på standard error; json har\n"
     "          tallet i \"lostReplies\" og modtagebufferens størrelse i \"receiveBufferBytes\".\n",
     "Afslutningskode: 0 gateways svarede, 1 ingen svarede, 2 forkert brug eller netkort.\n"},
    {"adapters",
     "  quarnel-cli adapters [--search [--wait MS]] [--format table|csv|json] [--csv-separator ,|;|tab]\n",
     "adapters  udskriver de netkort, der kan søges gennem.\n"
     "          --search   søger først og viser, hvor mange gateways der svarede på hvert netkort\n"
     "          --wait     hvor længe der ventes på svar ved --search (standard 3000 ms)\n",
     "Afslutningskode: 0 udskrevet, 2 forkert brug eller netkort.\n"},
    {"firewall", "  quarnel-cli firewall [--adapter NAVN-ELLER-ADRESSE] [--fix]\n",
     "firewall  fortæller, om firewallen lader gatewayenes svar (UDP-port 7273) nå frem gennem "
     "netkortet.\n"
     "          --fix      forsøger at åbne firewallen, når den er lukket\n",
     "For firewall: 0 åben, 1 lukket, 2 kan ikke afgøres (eller forkert brug).\n"},
    {"set",
     "  quarnel-cli set MAC [--description TEKST] [--hostname NAVN] [--domain NAVN]\n"
     "                  [--reg-address ADRESSE] [--port N] [--dhcp | [--ip A] [--netmask M] [--gateway G]]\n"
     "                  [--dns-auto | --dns PRIMÆR [SEKUNDÆR]] [--verify] [FÆLLES]\n",
     "set       ændrer en gateways parametre (v1 har kun beskrivelse, IP-adresse, netmaske, gateway\n"
     "          og port). --ip, --netmask og --gateway giver fast IP; hver af dem kan gives alene, og\n"
     "          dem, der ikke gives, beholder gatewayens nuværende værdi. Svaret nævner alle tre, som\n"
     "          de blev sendt. Ligger gateway-adressen uden for det nye subnet, eller vil listen\n"
     "          markere den nye IP-adresse, står det som advarsel på standard error. På en v2-gateway\n"
     "          med automatisk DNS kræver fast IP også --dns. En fejl i en værdi nævner tilvalget.\n",
     kSharedExitCodes},
    {"password",
     "  quarnel-cli password MAC [--remove | --new-password-file FIL | --new-password-stdin] [FÆLLES]\n",
     "password  sætter, ændrer eller (--remove) fjerner gatewayens adgangskode.\n", kSharedExitCodes},
    {"key", "  quarnel-cli key MAC --show|--generate|--set [--key-file FIL | --key-stdin] [FÆLLES]\n",
     "key       viser, genererer eller sætter en v1-gateways krypteringsnøgle; nøglen, der vises\n"
     "          eller genereres, skrives på standard output.\n",
     kSharedExitCodes},
    {"apply",
     "  quarnel-cli apply PLAN.csv [--dry-run] [--password-file FIL] [--retries N]\n"
     "                   [--adapter NAVN-ELLER-ADRESSE] [--wait MS] [--repeat N] [--format text|json]\n",
     "apply     søger (som scan) og giver hver gateway i planen det, planen siger, én række ad gangen.\n"
     "          Planen er en csv-fil som scan --format csv skriver den, rettet til: en række pr.\n"
     "          gateway. Skilletegnet (, ; eller tab) læses af overskriften, med eller uden BOM.\n"
     "          Kolonner efter overskrift, i vilkårlig orden:\n"
     "            MAC adresse           skal være der; hvilken gateway rækken gælder\n"
     "            Beskrivelse, Port, IP adresse, Netmaske, Gateway   som i listen\n"
     "            Hostnavn, Domæne, Registreringsadresse             kun v2\n"
     "            DHCP                  ja eller nej (kun v2; v1 har altid fast adresse)\n"
     "            DNS                   auto, eller PRIMÆR [SEKUNDÆR] (kun v2)\n"
     "          Andre kolonner (Type, ID-nummer, Software, Revision, Oppetid, Kryptering) læses ikke.\n"
     "          Kun det, der er anderledes end det gatewayen melder nu, sendes; en tom celle beholder.\n"
     "          En ny IP adresse, Netmaske eller Gateway giver fast adresse (tomme af de tre: de\n"
     "          nuværende); samme adresse som nu lader en DHCP-gateway blive ved DHCP.\n"
     "          --dry-run  tjekker planen og viser, hvad der ville blive sendt; sender kun søgningen\n"
     "          --password-file\n"
     "                     adgangskoderne: en linje pr. gateway, MAC-adresse og kode; filen må\n"
     "                     kun kunne læses af ejeren. Uden: én fælles kode spørges om på terminalen,\n"
     "                     når en gateway beder om den\n"
     "          --retries  som ved set, for hver gateway (standard 2, højst 20); på et net, der\n"
     "                     taber mange svar, fx 5. De gateways i planen, søgningen ikke fandt,\n"
     "                     søges der efter igen op til N gange\n"
     "          --repeat, --wait  som ved scan, for den første søgning før planen køres\n"
     "          Til sidst en linje pr. række: udført, afvist, ugyldig eller intet svar (ved --dry-run\n"
     "          klar i stedet for udført). Se docs/cli-plans.md.\n",
     "For apply: 0 alle rækker udført; ellers 3 hvis en gateway ikke svarede, 1 hvis en afviste,\n"
     "2 hvis en række var ugyldig (eller planen eller brugen forkert).\n"},
};

// True for the three commands whose help entry needs kSharedSynopsis and kSharedDetails appended.
bool SharesOptions(const QString& command)
{
    return command == "set" || command == "password" || command == "key";
}

} // namespace

// Copies each table name in order; the names are plain ASCII, so the Latin-1 conversion is exact.
QStringList CliCommands()
{
    QStringList names;
    for (const CommandHelp& help : kCommands) {
        names << QString::fromLatin1(help.name);
    }
    return names;
}

// An empty command gives every entry, and a table name gives only that entry. A name not in the
// table gives just the heading and two blank separators. For example, CliUsage("set") yields set's
// synopsis plus the shared synopsis, set's details plus the shared details, and kSharedExitCodes.
QString CliUsage(const QString& command)
{
    QString synopsis = QStringLiteral("Brug:\n");
    QString details;
    QString exitCodes;
    for (const CommandHelp& help : kCommands) {
        // Skips every entry but the one asked about; with no command nothing is skipped.
        if (!command.isEmpty() && command != QLatin1String(help.name)) {
            continue;
        }
        synopsis += QString::fromUtf8(help.synopsis);
        // The shared options follow the last command that takes them, or the one asked about.
        if (command.isEmpty() ? QLatin1String(help.name) == QLatin1String("key") : SharesOptions(command)) {
            // With no command the shared lines go after key, the last of the three in the table.
            // With a command the test is on that command, and only its own entry reaches this
            // point.
            synopsis += QString::fromUtf8(kSharedSynopsis);
        }
        details += QString::fromUtf8(help.details);
        // Same test as for the synopsis, so the shared details sit directly after the same entry's
        // details.
        if (command.isEmpty() ? QLatin1String(help.name) == QLatin1String("key") : SharesOptions(command)) {
            details += QString::fromUtf8(kSharedDetails);
        }
        // Deduplicates by content: set, password and key all bring kSharedExitCodes, which is
        // added the first time only.
        if (!exitCodes.contains(QString::fromUtf8(help.exitCodes))) {
            exitCodes += QString::fromUtf8(help.exitCodes);
        }
    }
    // The version and per-command help lines appear only in the full usage.
    if (command.isEmpty()) {
        synopsis += QStringLiteral("  quarnel-cli --version\n  quarnel-cli KOMMANDO --help\n");
    }
    // Blank lines separate the three sections: usage lines, details and exit codes.
    return synopsis + QLatin1Char('\n') + details + QLatin1Char('\n') + exitCodes;
}

QString CliVersion()
{
    // QUARNEL_VERSION is used inside QStringLiteral, so it has to expand to a string literal.
    return QStringLiteral("quarnel-cli %1\n").arg(QStringLiteral(QUARNEL_VERSION));
}

// Returns either options or an error, never both: every error return leaves options empty. Help
// and --version return at once without looking at later arguments.
CliParseResult ParseCliArguments(const QStringList& arguments)
{
    CliParseResult result;
    if (arguments.isEmpty()) {
        const QStringList commands = CliCommands();
        // Names every command, e.g. with the seven table names: all but the last joined with
        // commas, then "eller" and the last one.
        result.error =
            QStringLiteral("der mangler en kommando (%1 eller %2)")
                .arg(commands.mid(0, commands.size() - 1).join(QStringLiteral(", ")), commands.back());
        return result;
    }
    CliOptions options;
    const QString& command = arguments.front();
    // Only these four commands lead on to option parsing; any other first word ends here with the
    // unknown-command error.
    if (command == "scan") {
        options.command = CliOptions::Command::Scan;
    } else if (command == "adapters") {
        options.command = CliOptions::Command::Adapters;
    } else if (command == "firewall") {
        options.command = CliOptions::Command::Firewall;
    } else if (command == "apply") {
        options.command = CliOptions::Command::Apply;
    } else if (command == "--help" || command == "-h" || command == "help") {
        options.command = CliOptions::Command::Help;
        // help COMMAND: that command's help.
        if (command == "help" && arguments.size() > 1 && CliCommands().contains(arguments[1])) {
            options.helpCommand = arguments[1];
        }
        result.options = options;
        return result;
    } else if (command == "--version") {
        options.command = CliOptions::Command::Version;
        result.options = options;
        return result;
    } else {
        result.error = QStringLiteral("ukendt kommando '%1'").arg(command);
        return result;
    }

    // Each option below is accepted only when its command flag allows it; an option given to the
    // wrong command falls through to the unknown-option error.
    const bool scan = options.command == CliOptions::Command::Scan;
    const bool firewall = options.command == CliOptions::Command::Firewall;
    const bool apply = options.command == CliOptions::Command::Apply;
    const bool searches = scan || apply;
    const bool adapters = options.command == CliOptions::Command::Adapters;
    // Remembered so that --wait for adapters can be rejected after the loop, once it is known
    // whether --search came anywhere in the list.
    bool waitGiven = false;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        QString name = arguments[at];
        QString value;
        bool inlineValue = false;
        // Splits --name=value at the first '=', so --adapter=eth0 gives name --adapter and value
        // eth0, and a value may itself contain '='. Single-dash arguments are never split.
        if (const qsizetype equals = name.indexOf('='); name.startsWith("--") && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
            inlineValue = true;
        }
        // Uses the inline value if there was one, else consumes the next argument even if it
        // starts with '-', so `--adapter --wait` takes --wait as the adapter name. It fails only
        // when the list ends.
        const auto takeValue = [&]() -> bool {
            if (inlineValue) {
                return true;
            }
            if (at + 1 >= arguments.size()) {
                result.error = QStringLiteral("%1 mangler en værdi").arg(name);
                return false;
            }
            value = arguments[++at];
            return true;
        };

        // Switches to that command's help but keeps parsing, so a later bad option still yields an
        // error. The final plan-file check then no longer applies, because command is no longer
        // Apply.
        if (name == "--help" || name == "-h") {
            options.command = CliOptions::Command::Help;
            options.helpCommand = command;
        } else if (firewall && name == "--fix" && !inlineValue) {
            options.fix = true;
        } else if (!firewall && name == "--format") {
            if (!takeValue()) {
                return result;
            }
            // apply calls its text output "text" but stores it as Table, and also accepts "table";
            // csv is refused for apply.
            if (value == "table" || (apply && value == "text")) {
                options.format = OutputFormat::Table;
            } else if (value == "csv" && !apply) {
                options.format = OutputFormat::Csv;
            } else if (value == "json") {
                options.format = OutputFormat::Json;
            } else {
                result.error = apply ? QStringLiteral("--format skal være text eller json, ikke '%1'").arg(value)
                                     : QStringLiteral("--format skal være table, csv eller json, ikke '%1'").arg(value);
                return result;
            }
        } else if (!firewall && !apply && name == "--csv-separator") {
            if (!takeValue()) {
                return result;
            }
            if (value == "," || value == ";") {
                // Only "," and ";" reach here, each a single ASCII character, so the first
                // character's Latin-1 byte is the separator.
                options.csv.separator = value.front().toLatin1();
            } else if (value == "tab") {
                options.csv.separator = '\t';
            } else {
                result.error = QStringLiteral("--csv-separator skal være , ; eller tab, ikke '%1'").arg(value);
                return result;
            }
        } else if ((searches || firewall) && name == "--adapter") {
            if (!takeValue()) {
                return result;
            }
            // An empty value such as --adapter= is refused rather than taken to mean the default
            // adapter.
            if (value.isEmpty()) {
                result.error = QStringLiteral("--adapter mangler et navn eller en adresse");
                return result;
            }
            // "all" is accepted only for scan; for apply and firewall it is an error, not an
            // adapter name.
            if (value == ALL_ADAPTERS && !scan) {
                result.error = QStringLiteral("--adapter all kan kun bruges med scan");
                return result;
            }
            options.adapter = value;
        } else if (adapters && name == "--search" && !inlineValue) {
            options.search = true;
        } else if ((searches || adapters) && name == "--wait") {
            if (!takeValue()) {
                return result;
            }
            bool ok = false;
            const int wait = value.toInt(&ok);
            // toInt fails on empty, non-numeric or out-of-range text such as "3s", and ok catches
            // that. The range is 0 to MAX_WAIT_MS inclusive, so 0 is allowed.
            if (!ok || wait < 0 || wait > MAX_WAIT_MS) {
                result.error =
                    QStringLiteral("--wait skal være et helt antal millisekunder fra 0 til %1, ikke '%2'")
                        .arg(MAX_WAIT_MS)
                        .arg(value);
                return result;
            }
            options.waitMs = wait;
            waitGiven = true;
        } else if (searches && name == "--repeat") {
            if (!takeValue()) {
                return result;
            }
            bool ok = false;
            const int repeat = value.toInt(&ok);
            // repeat counts every search sent, not extra ones, so the lowest value is 1.
            if (!ok || repeat < 1 || repeat > MAX_REPEAT) {
                result.error = QStringLiteral("--repeat skal være et helt antal søgninger fra 1 til %1, ikke '%2'")
                                   .arg(MAX_REPEAT)
                                   .arg(value);
                return result;
            }
            options.repeat = repeat;
        } else if (scan && name == "--watch" && !inlineValue) {
            options.watch = true;
        } else if (scan && name == "--interval") {
            if (!takeValue()) {
                return result;
            }
            bool ok = false;
            const int interval = value.toInt(&ok);
            if (!ok || interval < 1 || interval > MAX_WATCH_INTERVAL_S) {
                result.error = QStringLiteral("--interval skal være et helt antal sekunder fra 1 til %1, ikke '%2'")
                                   .arg(MAX_WATCH_INTERVAL_S)
                                   .arg(value);
                return result;
            }
            options.watchIntervalS = interval;
        } else if (apply && name == "--dry-run" && !inlineValue) {
            options.dryRun = true;
        } else if (apply && name == "--password-file") {
            if (!takeValue()) {
                return result;
            }
            options.passwordFile = value;
        } else if (apply && name == "--retries") {
            if (!takeValue()) {
                return result;
            }
            bool ok = false;
            const int retries = value.toInt(&ok);
            if (!ok || retries < 0 || retries > MAX_RETRIES) {
                result.error = QStringLiteral("--retries skal være et helt antal fra 0 til %1, ikke '%2'")
                                   .arg(MAX_RETRIES)
                                   .arg(value);
                return result;
            }
            options.retries = retries;
        } else if (apply && !name.startsWith('-') && options.planPath.isEmpty()) {
            options.planPath = name;
        } else {
            // Quotes the argument as typed, including any "=value", not the split name.
            result.error = QStringLiteral("ukendt tilvalg '%1' til %2").arg(arguments[at], command);
            return result;
        }
    }
    // Checked after the loop so the order of --wait and --search does not matter.
    if (adapters && waitGiven && !options.search) {
        result.error = QStringLiteral("--wait hører til --search: uden søgning er der intet at vente på");
        return result;
    }
    // Detects --interval by comparing with the default, since no flag records that it was given.
    if (scan && !options.watch && options.watchIntervalS != DEFAULT_WATCH_INTERVAL_S) {
        result.error = QStringLiteral("--interval hører til --watch");
        return result;
    }
    // --watch with csv, or with a repeat other than 1, is refused whichever order the options came
    // in.
    if (options.watch && (options.format == OutputFormat::Csv || options.repeat != 1)) {
        result.error = QStringLiteral("--watch skriver tekst eller json og søger selv igen (uden --repeat)");
        return result;
    }
    // Skipped when --help turned the command into Help, so `apply --help` needs no plan file.
    if (apply && options.command == CliOptions::Command::Apply && options.planPath.isEmpty()) {
        result.error = QStringLiteral("apply mangler planens fil");
        return result;
    }
    result.options = options;
    return result;
}

} // namespace quarnel
