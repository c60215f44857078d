#include "CliOptions.h"

namespace quarnel {

namespace {

constexpr int MAX_WAIT_MS = 600000;

} // namespace

QString CliUsage()
{
    return QStringLiteral(
        "Brug:\n"
        "  quarnel-cli scan [--adapter NAVN-ELLER-ADRESSE] [--wait MS] [--repeat N]\n"
        "                   [--format table|csv|json] [--csv-separator ,|;|tab]\n"
        "  quarnel-cli adapters [--format table|csv|json] [--csv-separator ,|;|tab]\n"
        "  quarnel-cli firewall [--adapter NAVN-ELLER-ADRESSE] [--fix]\n"
        "  quarnel-cli set MAC [--description TEKST] [--hostname NAVN] [--domain NAVN]\n"
        "                  [--reg-address ADRESSE] [--port N] [--dhcp | --ip A --netmask M --gateway G]\n"
        "                  [--dns-auto | --dns PRIMÆR [SEKUNDÆR]] [--verify] [FÆLLES]\n"
        "  quarnel-cli password MAC [--remove | --new-password-file FIL | --new-password-stdin] [FÆLLES]\n"
        "  quarnel-cli key MAC --show|--generate|--set [--key-file FIL | --key-stdin] [FÆLLES]\n"
        "    FÆLLES: [--adapter NAVN-ELLER-ADRESSE] [--wait MS] [--retries N] [--format text|json]\n"
        "            [--password-file FIL | --password-stdin]\n"
        "\n"
        "scan      søger efter gateways gennem netkortet og udskriver listen over dem, der svarede.\n"
        "          --adapter  netkortets navn (fx eth0) eller IPv4-adresse; uden: det første netkort\n"
        "          --wait     hvor længe der ventes på svar efter sidste søgning, i millisekunder\n"
        "                     (standard 3000)\n"
        "          --repeat   send søgningen N gange med 300 ms mellemrum og saml svarene efter\n"
        "                     MAC-adresse, til et net der taber pakker (standard 1, højst 100)\n"
        "          --format   table (standard), csv eller json (json tilføjer alle felter)\n"
        "          --csv-separator\n"
        "                     skilletegnet i csv: , (standard), ; (som et dansk regneark vil have\n"
        "                     det) eller tab\n"
        "adapters  udskriver de netkort, der kan søges gennem.\n"
        "firewall  fortæller, om firewallen lader gatewayenes svar (UDP-port 7273) nå frem gennem netkortet.\n"
        "          --fix      forsøger at åbne firewallen, når den er lukket\n"
        "set       ændrer en gateways parametre (v1 har kun beskrivelse, IP-adresse, netmaske, gateway\n"
        "          og port); --ip, --netmask og --gateway giver fast IP, og den kræver --dns.\n"
        "password  sætter, ændrer eller (--remove) fjerner gatewayens adgangskode.\n"
        "key       viser, genererer eller sætter en v1-gateways krypteringsnøgle; nøglen, der vises\n"
        "          eller genereres, skrives på standard output.\n"
        "          --wait     hvor længe der søges efter gatewayen (standard 3000 ms)\n"
        "          --retries  så mange gange sendes en tabt forespørgsel igen (standard 2)\n"
        "          --verify   søg bagefter og kontrollér, at gatewayen viser de nye værdier\n"
        "          Adgangskoder og nøgler står aldrig på kommandolinjen: de læses fra en fil, som kun\n"
        "          du kan læse (chmod 600; første linje), fra standard input (--...-stdin; én linje)\n"
        "          eller fra terminalen uden ekko. Gatewayens nuværende adgangskode bruges kun, når\n"
        "          den beder om en (v1 password og key spørger altid; tom: ingen).\n"
        "\n"
        "Tekster fra netværket skrives aldrig med styretegn (U+0000-U+001F, U+007F-U+009F): json\n"
        "bevarer dem som \\u00XX, csv og table viser U+FFFD (�) i stedet.\n"
        "Gik svar tabt under søgningen, siger scan hvor mange på standard error; json har tallet i\n"
        "\"lostReplies\" og modtagebufferens størrelse i \"receiveBufferBytes\".\n"
        "\n"
        "Afslutningskode: 0 gateways svarede, 1 ingen svarede, 2 forkert brug eller netkort.\n"
        "For firewall: 0 åben, 1 lukket, 2 kan ikke afgøres (eller forkert brug).\n"
        "For set, password og key: 0 udført og bekræftet, 1 afvist (NAK, forkert adgangskode, eller\n"
        "--verify fandt andre værdier), 2 forkert brug eller ugyldige værdier (intet sendt), 3 intet svar.\n");
}

CliParseResult ParseCliArguments(const QStringList& arguments)
{
    CliParseResult result;
    if (arguments.isEmpty()) {
        result.error = QStringLiteral("der mangler en kommando (scan, adapters eller firewall)");
        return result;
    }
    CliOptions options;
    const QString& command = arguments.front();
    if (command == "scan") {
        options.command = CliOptions::Command::Scan;
    } else if (command == "adapters") {
        options.command = CliOptions::Command::Adapters;
    } else if (command == "firewall") {
        options.command = CliOptions::Command::Firewall;
    } else if (command == "--help" || command == "-h" || command == "help") {
        options.command = CliOptions::Command::Help;
        result.options = options;
        return result;
    } else {
        result.error = QStringLiteral("ukendt kommando '%1'").arg(command);
        return result;
    }

    const bool scan = options.command == CliOptions::Command::Scan;
    const bool firewall = options.command == CliOptions::Command::Firewall;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        QString name = arguments[at];
        QString value;
        bool inlineValue = false;
        if (const qsizetype equals = name.indexOf('='); name.startsWith("--") && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
            inlineValue = true;
        }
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

        if (name == "--help" || name == "-h") {
            options.command = CliOptions::Command::Help;
        } else if (firewall && name == "--fix" && !inlineValue) {
            options.fix = true;
        } else if (!firewall && name == "--format") {
            if (!takeValue()) {
                return result;
            }
            if (value == "table") {
                options.format = OutputFormat::Table;
            } else if (value == "csv") {
                options.format = OutputFormat::Csv;
            } else if (value == "json") {
                options.format = OutputFormat::Json;
            } else {
                result.error =
                    QStringLiteral("--format skal være table, csv eller json, ikke '%1'").arg(value);
                return result;
            }
        } else if (!firewall && name == "--csv-separator") {
            if (!takeValue()) {
                return result;
            }
            if (value == "," || value == ";") {
                options.csv.separator = value.front().toLatin1();
            } else if (value == "tab") {
                options.csv.separator = '\t';
            } else {
                result.error = QStringLiteral("--csv-separator skal være , ; eller tab, ikke '%1'").arg(value);
                return result;
            }
        } else if ((scan || firewall) && name == "--adapter") {
            if (!takeValue()) {
                return result;
            }
            if (value.isEmpty()) {
                result.error = QStringLiteral("--adapter mangler et navn eller en adresse");
                return result;
            }
            options.adapter = value;
        } else if (scan && name == "--wait") {
            if (!takeValue()) {
                return result;
            }
            bool ok = false;
            const int wait = value.toInt(&ok);
            if (!ok || wait < 0 || wait > MAX_WAIT_MS) {
                result.error =
                    QStringLiteral("--wait skal være et helt antal millisekunder fra 0 til %1, ikke '%2'")
                        .arg(MAX_WAIT_MS)
                        .arg(value);
                return result;
            }
            options.waitMs = wait;
        } else if (scan && name == "--repeat") {
            if (!takeValue()) {
                return result;
            }
            bool ok = false;
            const int repeat = value.toInt(&ok);
            if (!ok || repeat < 1 || repeat > MAX_REPEAT) {
                result.error = QStringLiteral("--repeat skal være et helt antal søgninger fra 1 til %1, ikke '%2'")
                                   .arg(MAX_REPEAT)
                                   .arg(value);
                return result;
            }
            options.repeat = repeat;
        } else {
            result.error = QStringLiteral("ukendt tilvalg '%1' til %2").arg(arguments[at], command);
            return result;
        }
    }
    result.options = options;
    return result;
}

} // namespace quarnel
