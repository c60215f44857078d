// The configuration commands' parts that need no gateway: the options, the checks of a change
// and the secret files.
#include "ConfigCommand.h"

#include "config/core/ChangeFields.h"
#include "ConfigCommandOptions.h"
#include "device/GatewayRecordV2.h"
#include "device/V1Messages.h"
#include "GatewayConfigurator.h"
#include "SecretInput.h"
#include "support/RefusalTexts.h"
#include "support/TypedAddressCases.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace quarnel {
namespace {

// MAC address of the gateway in most cases. The parse tests expect both its colon and its
// upper-case dash spelling to parse to this value.
const MacAddress kMac{0x00, 0x1a, 0x58, 0x00, 0x01, 0x02};

ConfigCommandParse Parse(const QStringList& arguments)
{
    return ParseConfigArguments(arguments);
}

TEST(ConfigCommandOptions, AcceptedArguments)
{
    using Command = ConfigCommandOptions::Command;
    {
        // A full set command: a fixed address with netmask and gateway, one DNS server, and the
        // shared options --retries, --verify, --format json and --password-stdin.
        const auto parsed = Parse({"set", "00:1a:58:00:01:02", "--description", "Lager", "--ip", "10.0.0.5",
                                   "--netmask", "255.0.0.0", "--gateway", "10.0.0.1", "--dns", "10.0.0.2",
                                   "--retries", "5", "--verify", "--format", "json", "--password-stdin"});
        ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
        const ConfigCommandOptions& o = *parsed.options;
        EXPECT_EQ(o.command, Command::Set);
        EXPECT_EQ(o.mac, kMac);
        EXPECT_EQ(o.change.description, "Lager");
        EXPECT_EQ(o.change.dhcp, false); // an address given is a fixed address
        EXPECT_EQ(o.change.autoDns, false);
        EXPECT_EQ(o.change.dns1, "10.0.0.2");
        EXPECT_EQ(o.change.dns2, ""); // the second server is optional
        EXPECT_EQ(o.config.retries, 5);
        // --format json sets the json flag, and --password-stdin makes the access code come from a
        // line of standard input.
        EXPECT_TRUE(o.config.verify && o.json && o.accessCode.stdinLine);
    }
    {
        // The upper-case, dash-separated MAC parses to the same kMac. --port counts as a value to
        // change, and retries default to 2.
        const auto parsed = Parse({"set", "00-1A-58-00-01-02", "--dhcp", "--dns-auto", "--port", "7300"});
        ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
        EXPECT_EQ(parsed.options->mac, kMac);
        EXPECT_EQ(parsed.options->change.dhcp, true);
        EXPECT_EQ(parsed.options->change.autoDns, true);
        EXPECT_EQ(parsed.options->config.retries, 2);
    }
    {
        // --dns takes a second address as its next argument, which fills dns2.
        const auto parsed =
            Parse({"set", "00:1a:58:00:01:02", "--dns", "10.0.0.2", "10.0.0.3", "--domain", "x"});
        ASSERT_TRUE(parsed.options);
        EXPECT_EQ(parsed.options->change.dns2, "10.0.0.3");
        EXPECT_EQ(parsed.options->change.domain, "x");
    }
    {
        // password --remove takes the current code from the file named by --password-file.
        const auto parsed = Parse({"password", "00:1a:58:00:01:02", "--remove", "--password-file", "/tmp/p"});
        ASSERT_TRUE(parsed.options);
        EXPECT_EQ(parsed.options->command, Command::Password);
        EXPECT_TRUE(parsed.options->removePassword);
        EXPECT_EQ(parsed.options->accessCode.file, "/tmp/p");
    }
    {
        // key needs one action; with --set, --key-stdin reads the new key from standard input.
        const auto parsed = Parse({"key", "00:1a:58:00:01:02", "--set", "--key-stdin"});
        ASSERT_TRUE(parsed.options);
        EXPECT_EQ(parsed.options->keyAction, KeyAction::Set);
        EXPECT_TRUE(parsed.options->key.stdinLine);
    }
}

TEST(ConfigCommandOptions, RefusedArguments)
{
    // Each row pairs refused arguments with a fragment the error must contain.
    const struct
    {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"set"}, "mangler gatewayens MAC-adresse"},
        {{"set", "00:1a:58:00:01", "--port", "1"}, "er ikke en MAC-adresse"},
        {{"set", "00:1a:58:00:01:02"}, "mindst én værdi"},
        {{"set", "00:1a:58:00:01:02", "--dhcp", "--ip", "10.0.0.1"}, "--dhcp kan ikke bruges"},
        {{"set", "00:1a:58:00:01:02", "--dns-auto", "--dns", "10.0.0.1"}, "--dns-auto kan ikke"},
        {{"set", "00:1a:58:00:01:02", "--description"}, "--description mangler en værdi"},
        {{"set", "00:1a:58:00:01:02", "--port", "1", "--retries", "-1"}, "--retries skal være"},
        {{"set", "00:1a:58:00:01:02", "--port", "1", "--format", "csv"},
         "--format skal være text eller json"},
        // A secret on the command line is no option at all.
        {{"set", "00:1a:58:00:01:02", "--port", "1", "--password", "x"}, "ukendt tilvalg '--password'"},
        {{"password", "00:1a:58:00:01:02", "--password-stdin", "--new-password-stdin"}, "kun én hemmelighed"},
        {{"password", "00:1a:58:00:01:02", "--remove", "--new-password-file", "f"}, "--remove kan ikke"},
        {{"password", "00:1a:58:00:01:02", "--description", "x"}, "ukendt tilvalg"},
        {{"key", "00:1a:58:00:01:02"}, "--show, --generate eller --set"},
        {{"key", "00:1a:58:00:01:02", "--show", "--generate"}, "én af"},
        {{"key", "00:1a:58:00:01:02", "--show", "--key-file", "f"}, "hører til --set"},
    };
    // Every row must yield no options, and its error must contain the row's fragment.
    for (const auto& c : cases) {
        const auto parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.options) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.error)))
            << c.arguments.join(' ').toStdString() << ": " << parsed.error.toStdString();
    }
}

// A v2 record with DHCP and automatic DNS switched on; the v2 validation cases change this
// starting state.
GatewayRecordV2 V2Record()
{
    GatewayRecordV2 record;
    record.m_mac = kMac;
    record.m_description = "Lager";
    record.m_hostname = "RQ58-000102";
    record.m_port = 7211;
    record.SetDhcp(true);
    record.SetAutoDns(true);
    return record;
}

// A v1 record that sets only MAC, type and port.
GatewayRecord V1Record()
{
    GatewayRecord record;
    record.m_mac = kMac;
    record.m_type = 2;
    record.m_port = 7211;
    return record;
}

// ValidateChange returns every message for a change against a record, or an empty list when the
// change passes. Each message is prefixed with the option it concerns.
TEST(ValidateChange, AsTheDialogsCheck)
{
    const GatewayRecordV2 v2 = V2Record();
    const GatewayRecord v1 = V1Record();
    // Builds a GatewayChange by letting a lambda fill it, so each row sets only the fields it
    // tests.
    const auto change = [](auto&& fill) {
        GatewayChange c;
        fill(c);
        return c;
    };
    const struct
    {
        const GatewayRecord* record;
        GatewayChange change;
        QStringList messages;
    } cases[] = {
        {&v2, change([](GatewayChange& c) { c.description = "Port øst   "; }), {}},
        {&v2,
         change([](GatewayChange& c) { c.port = "70000"; }),
         {"--port: Portnummer skal være et tal fra 1 til 65535"}},
        {&v2,
         change([](GatewayChange& c) { c.hostname = "lager_1"; }),
         {"--hostname: Hostnavn må kun indeholde 'a'-'Z', '0'-'9', '.' og '-'"}},
        // The dialog's combined checks, all of them shown.
        {&v2,
         change([](GatewayChange& c) {
             // A fixed IP while autoDns keeps the record's true breaks the combined rule. The bad
             // domain is reported as well, so all messages come back, not only the first.
             c.dhcp = false;
             c.ip = "10.0.0.5";
             c.domain = "-x";
         }),
         {"Fast IP kræver fast DNS og automatisk DNS kræver automatisk IP",
          "--domain: Domænenavn må ikke start med \"-\" eller \".\""}},
        {&v2,
         change([](GatewayChange& c) {
             // The same fixed IP passes once DNS is fixed and a server is given.
             c.dhcp = false;
             c.ip = "10.0.0.5";
             c.autoDns = false;
             c.dns1 = "10.0.0.2";
         }),
         {}},
        {&v2,
         change([](GatewayChange& c) { c.description = QString(33, 'x'); }),
         {"--description: Beskrivelsen kan højst være på 32 tegn."}},
        {&v2,
         change([](GatewayChange& c) { c.description = "Lager ✓"; }),
         {"--description: Beskrivelsen indeholder tegn, som gatewayen ikke kan gemme."}},
        {&v2,
         change([](GatewayChange& c) { c.regAddress = "dns✓.local"; }),
         {"--reg-address: Registreringsadressen indeholder tegn, som gatewayen ikke kan gemme."}},
        {&v1,
         change([](GatewayChange& c) { c.description = "Lager ✓"; }),
         {"--description: Beskrivelsen indeholder tegn, som gatewayen ikke kan gemme."}},
        {&v1, change([](GatewayChange& c) { c.description = QString(31, 'x'); }), {}},
        {&v1,
         change([](GatewayChange& c) { c.description = QString(32, 'x'); }),
         {"--description: Beskrivelsen kan højst være på 31 tegn i en RQ58 v1."}},
        {&v1,
         change([](GatewayChange& c) { c.port = "1023"; }),
         {"--port: Angiv et heltal mellem 1024 og 65535."}},
        {&v1,
         change([](GatewayChange& c) {
             // On v1, dhcp false with an address passes, while the next case shows dhcp true
             // refused as a v2-only field.
             c.dhcp = false;
             c.ip = "192.0.2.30";
         }),
         {}},
        {&v1,
         change([](GatewayChange& c) {
             // Each field a v1 gateway lacks gets its own message, naming the MAC and the
             // generation.
             c.hostname = "a";
             c.dhcp = true;
         }),
         {"--hostname findes kun på v2-gateways; 00:1a:58:00:01:02 er en v1-gateway",
          "--dhcp findes kun på v2-gateways; 00:1a:58:00:01:02 er en v1-gateway"}},
    };
    // When the lists differ, the actual messages are printed joined by '|'.
    for (const auto& c : cases) {
        EXPECT_EQ(ValidateChange(*c.record, c.change), c.messages)
            << ValidateChange(*c.record, c.change).join('|').toStdString();
    }
}

// A plan's checks name its columns where set's name its options.
TEST(ValidateChange, APlanNamesTheColumnWhereSetNamesTheOption)
{
    // With FieldNames::PlanColumns the messages name plan columns instead of options. A v1 record
    // also refuses dns1, as a v2-only field.
    const GatewayRecord v1 = V1Record();
    GatewayChange change;
    change.hostname = QStringLiteral("a");
    change.dns1 = QStringLiteral("192.0.2.53");
    EXPECT_EQ(ValidateChange(v1, change, FieldNames::PlanColumns),
              (QStringList{"Hostnavn findes kun på v2-gateways; 00:1a:58:00:01:02 er en v1-gateway",
                           "DNS findes kun på v2-gateways; 00:1a:58:00:01:02 er en v1-gateway"}));
    GatewayChange port;
    port.port = QStringLiteral("80");
    // A v1 port must lie between 1024 and 65535, while v2 accepts 80. 0 is refused on v2 with that
    // generation's own wording.
    EXPECT_EQ(ValidateChange(v1, port, FieldNames::PlanColumns),
              QStringList{"Port: Angiv et heltal mellem 1024 og 65535."});
    EXPECT_EQ(ValidateChange(V2Record(), port, FieldNames::PlanColumns), QStringList{});
    port.port = QStringLiteral("0");
    EXPECT_EQ(ValidateChange(V2Record(), port, FieldNames::PlanColumns),
              QStringList{"Port: Portnummer skal være et tal fra 1 til 65535"});
}

// set --ip alone: the netmask and gateway the gateway has now go out with it, and are what the
// output names; a given part is never replaced.
TEST(SetOutput, AnAddressGivenInPartIsCompletedWithTheGatewaysOwn)
{
    // A v1 record with a full address, whose parts a partial change keeps.
    GatewayRecord v1 = V1Record();
    v1.m_ip = 0x0ADA0005;      // 10.218.0.5
    v1.m_netmask = 0xFFFF0000; // 255.255.0.0
    v1.m_gateway = 0x0ADA0001; // 10.218.0.1
    const auto change = [](auto&& fill) {
        GatewayChange c;
        fill(c);
        return c;
    };
    const struct
    {
        GatewayChange change;
        const char* described;
    } cases[] = {
        {change([](GatewayChange& c) { c.ip = "10.0.0.5"; }),
         "IP adresse 10.0.0.5, Netmaske 255.255.0.0, Gateway 10.218.0.1"},
        // As the options make it: an address given means no DHCP, which a v1 gateway has no field for.
        {change([](GatewayChange& c) {
             // Only the netmask is given, so the current IP and gateway fill in. As the expected
             // text shows, dhcp false is not named for a v1 gateway.
             c.dhcp = false;
             c.netmask = "255.255.255.0";
         }),
         "IP adresse 10.218.0.5, Netmaske 255.255.255.0, Gateway 10.218.0.1"},
        {change([](GatewayChange& c) { c.gateway = "10.218.0.254"; }),
         "IP adresse 10.218.0.5, Netmaske 255.255.0.0, Gateway 10.218.0.254"},
        {change([](GatewayChange& c) {
             c.ip = "10.0.0.5";
             c.netmask = "255.0.0.0";
             c.gateway = "10.0.0.1";
         }),
         "IP adresse 10.0.0.5, Netmaske 255.0.0.0, Gateway 10.0.0.1"},
        {change([](GatewayChange& c) { c.description = "Lager"; }), "Beskrivelse \"Lager\""},
        {change([](GatewayChange& c) { c.dhcp = true; }), "DHCP ja"},
    };
    for (const auto& c : cases) {
        // WithKeptAddress completes the change from the record, and DescribeChange renders it.
        // Parts given in the change win, as the gateway-only and all-parts rows show.
        EXPECT_EQ(DescribeChange(WithKeptAddress(v1, c.change)).toStdString(), c.described);
    }
    // A v2 gateway is told "DHCP nej" with the address it keeps.
    GatewayRecordV2 v2 = V2Record();
    // The same address as the v1 case, this time on a v2 record.
    v2.m_ip = 0x0ADA0005;
    v2.m_netmask = 0xFFFF0000;
    v2.m_gateway = 0x0ADA0001;
    // On v2 the DHCP state is named first, before the completed address.
    EXPECT_EQ(DescribeChange(WithKeptAddress(v2, change([](GatewayChange& c) {
                                                 c.dhcp = false;
                                                 c.ip = "10.218.0.9";
                                             })))
                  .toStdString(),
              "DHCP nej, IP adresse 10.218.0.9, Netmaske 255.255.0.0, Gateway 10.218.0.1");
    // In JSON a port is a number, unless it is a text the check will refuse.
    EXPECT_EQ(ChangeAsJson(change([](GatewayChange& c) { c.port = " 7300"; }))["port"], QJsonValue(7300));
    EXPECT_EQ(ChangeAsJson(change([](GatewayChange& c) { c.port = "7x"; }))["port"], QJsonValue("7x"));
    // A change that was never completed names only what it holds.
    EXPECT_EQ(DescribeChange(change([](GatewayChange& c) { c.netmask = "255.0.0.0"; })).toStdString(),
              "Netmaske 255.0.0.0");
}

// The warnings of a new fixed address: the default gateway against the new subnet, and the list's
// own flags for the new address among the other gateways and the PC.
TEST(SetOutput, AddressWarningsUseTheListsRule)
{
    // Makes a gateway record whose MAC ends in `last`, with the given IP and netmask 0xFFFFFF00.
    const auto record = [](uint8_t last, uint32_t ip) {
        auto r = std::make_unique<GatewayRecord>();
        r->m_mac = {0x00, 0x1a, 0x58, 0x00, 0x01, last};
        r->m_ip = ip;
        r->m_netmask = 0xFFFFFF00;
        return r;
    };
    DeviceTable devices;
    // Two gateways: kMac (last byte 0x02) and a neighbour ending in 0x03, each stored under its
    // DeviceKey.
    for (const auto& [last, ip] : {std::pair<uint8_t, uint32_t>{0x02, 0xC0A80105}, {0x03, 0xC0A80106}}) {
        auto r = record(last, ip);
        // The key is taken before the move, because r holds null once it has been moved from.
        const uint32_t key = DeviceKey(*r);
        devices.emplace(key, std::move(r));
    }
    // The gateway being changed is found by kMac's key. DeviceKey is called here with a MAC and
    // above with a record, and at() finds the entry only if both give the same key.
    const GatewayRecord& current = *devices.at(DeviceKey(kMac));
    const PcNetwork pc{0xC0A80101, 0xFFFFFF00}; // 192.168.1.1/24
    // Builds a fixed-address change with IP, netmask and gateway all given.
    const auto fixed = [](const char* ip, const char* netmask, const char* gateway) {
        GatewayChange c;
        c.dhcp = false;
        c.ip = ip;
        c.netmask = netmask;
        c.gateway = gateway;
        return c;
    };
    const struct
    {
        GatewayChange change;
        QStringList warnings;
    } cases[] = {
        {fixed("192.168.1.20", "255.255.255.0", "192.168.1.1"), {}},
        {fixed("192.168.1.20", "255.255.255.0", "0.0.0.0"), {}}, // no default gateway at all
        {fixed("192.168.1.20", "255.255.255.0", "10.218.0.1"),
         {"Gateway adresse 10.218.0.1 er ikke på det nye subnet (192.168.1.20, netmaske 255.255.255.0): "
          "gatewayen kan ikke nå andre net"}},
        {fixed("10.0.0.5", "255.0.0.0", "10.0.0.1"),
         {"IP adresse 10.0.0.5: Ikke på denne pc's subnet: gatewayen kan konfigureres, men ikke nås via IP"}},
        {fixed("192.168.1.6", "255.255.255.0", "192.168.1.1"),
         {"IP adresse 192.168.1.6: Samme IP-adresse som 00:1a:58:00:01:03"}},
        {fixed("192.168.1.1", "255.255.255.0", "192.168.1.1"),
         {"IP adresse 192.168.1.1: Samme IP-adresse som denne pc"}},
        // Its own address now is no clash with itself.
        {fixed("192.168.1.5", "255.255.255.0", "192.168.1.1"), {}},
        {fixed("not an address", "255.255.255.0", "192.168.1.1"), {}},
    };
    // On failure, the change's IP and the actual warnings joined by '|' are printed.
    for (const auto& c : cases) {
        EXPECT_EQ(AddressWarnings(c.change, current, devices, pc), c.warnings)
            << c.change.ip->toStdString() << ": "
            << AddressWarnings(c.change, current, devices, pc).join('|').toStdString();
    }
    // Under DHCP there is no fixed address, so no warnings are expected.
    GatewayChange dhcp;
    dhcp.dhcp = true;
    EXPECT_TRUE(AddressWarnings(dhcp, current, devices, pc).isEmpty());
}

// Piped input that gave nothing is no password.
TEST(SecretInput, AnEmptyLineOnStandardInputIsRefused)
{
    // ReadSecretLine takes one line and drops its line break but keeps a blank. Empty input or an
    // empty line yields no secret, with an error.
    const struct
    {
        const char* input;
        std::optional<std::string> secret;
    } cases[] = {
        {"", std::nullopt}, {"\n", std::nullopt}, {"\r\n", std::nullopt}, {"1234\n", "1234"}, {" \n", " "}};
    for (const auto& c : cases) {
        // ReadSecretLine reads from a FILE*, so a temporary file is written and then rewound to
        // feed it the input.
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        std::fputs(c.input, stream);
        // Without rewinding, the read would start at end of file and find nothing.
        std::rewind(stream);
        const SecretResult read = ReadSecretLine(stream);
        std::fclose(stream);
        EXPECT_EQ(read.secret, c.secret) << '"' << c.input << '"';
        // An error must be present exactly when no secret is returned.
        EXPECT_EQ(read.error.isEmpty(), c.secret.has_value()) << read.error.toStdString();
    }
}

// The one table of typed addresses, run through the same rule the dialogs use: a v1 gateway's
// three address fields and a v2 gateway's five, each refused with the dialog's own words.
TEST(ValidateChange, TypedAddressesAsTheDialogsRefuseThem)
{
    const GatewayRecordV2 v2 = V2Record();
    const GatewayRecord v1 = V1Record();
    // One field under test: the record's generation, the change member to fill, the refusal text,
    // and the option that prefixes the message.
    struct Field
    {
        const GatewayRecord* record;
        std::optional<QString> GatewayChange::*option;
        const char* message;
        const char* name; // the option the message names
    };
    // v1 rows cover its three address fields, and v2 rows cover all five.
    const Field fields[] = {
        {&v1, &GatewayChange::ip, refused::kIpAddress, "--ip"},
        {&v1, &GatewayChange::netmask, refused::kNetmask, "--netmask"},
        {&v1, &GatewayChange::gateway, refused::kGateway, "--gateway"},
        {&v2, &GatewayChange::ip, refused::kIpAddress, "--ip"},
        {&v2, &GatewayChange::netmask, refused::kNetmask, "--netmask"},
        {&v2, &GatewayChange::gateway, refused::kGateway, "--gateway"},
        {&v2, &GatewayChange::dns1, refused::kDns1, "--dns"},
        {&v2, &GatewayChange::dns2, refused::kDns2, "--dns"},
    };
    // Every typed address from the shared table is tried in every field.
    for (const test::TypedAddressCase& a : test::kTypedAddressCases) {
        for (const Field& f : fields) {
            GatewayChange change;
            // v2 rows start from a valid fixed setup, so only the field under test can fail. When
            // that field is ip or dns1, the table's text replaces the value set here.
            if (f.record == &v2) {
                // As the options make it: an address given is a fixed one, with fixed DNS.
                change.dhcp = false;
                change.ip = "10.0.0.5";
                change.autoDns = false;
                change.dns1 = "10.0.0.2";
            }
            change.*f.option = QString::fromUtf8(a.text);
            // The second DNS server is optional, so an empty text in dns2 is expected to pass
            // whatever the table marks.
            const bool emptySecondServer = f.option == &GatewayChange::dns2 && *a.text == '\0';
            // The expected result is nothing for a valid text, otherwise one message of the form
            // 'option: refusal text'.
            const QStringList expected = a.valid || emptySecondServer
                                             ? QStringList{}
                                             : QStringList{QStringLiteral("%1: %2").arg(
                                                   QLatin1String(f.name), QString::fromUtf8(f.message))};
            EXPECT_EQ(ValidateChange(*f.record, change), expected) << '"' << a.text << "\" as " << f.message;
        }
    }
}

// --verify: the gateway's answer after the change against what each generation put on the wire. A
// v2 parameter set drops the trailing blanks of description, host name and domain; a v1 one sends
// the description as typed, so a gateway that reports the blank holds what was sent.
TEST(Mismatches, TextsAreComparedWithWhatWasSent)
{
    const struct
    {
        const char* name;
        bool v2;
        std::optional<QString> GatewayChange::*field;
        const char* typed;
        const char* reported; // Windows-1252, as the record holds it
        bool matches;
    } cases[] = {
        {"v1 trailing blank kept", false, &GatewayChange::description, "Lager ", "Lager ", true},
        {"v1 trailing blank lost", false, &GatewayChange::description, "Lager ", "Lager", false},
        {"v1 leading blanks", false, &GatewayChange::description, "  Lager", "  Lager", true},
        {"v1 Danish letter", false, &GatewayChange::description, "Hoveddør ", "Hovedd\xF8r ", true},
        {"v1 as typed", false, &GatewayChange::description, "Lager", "Lager", true},
        {"v1 other text", false, &GatewayChange::description, "Lager", "Kontor", false},
        {"v2 trailing blanks dropped", true, &GatewayChange::description, "Lager  ", "Lager", true},
        {"v2 leading blanks kept", true, &GatewayChange::description, "  Lager ", "  Lager", true},
        {"v2 leading blanks lost", true, &GatewayChange::description, "  Lager", "Lager", false},
        {"v2 blank the gateway added", true, &GatewayChange::description, "Lager", "Lager ", false},
        {"v2 host name", true, &GatewayChange::hostname, "port-vest ", "port-vest", true},
        {"v2 domain", true, &GatewayChange::domain, "site.local\t", "site.local", true},
        {"v2 emptied description", true, &GatewayChange::description, "   ", "", true},
    };
    // Both records are fresh for each row, so one row's reported text cannot reach the next.
    for (const auto& c : cases) {
        GatewayRecordV2 v2 = V2Record();
        GatewayRecord v1 = V1Record();
        // v2 is used through a GatewayRecord reference, so either generation can be passed to
        // Mismatches.
        GatewayRecord& now = c.v2 ? static_cast<GatewayRecord&>(v2) : v1;
        // Host name and domain exist only on the v2 record, so those rows write v2 directly. Every
        // other row writes the description of the chosen record.
        std::string& text = c.field == &GatewayChange::hostname ? v2.m_hostname
                            : c.field == &GatewayChange::domain ? v2.m_domain
                                                                : now.m_description;
        // The reported text is stored as raw bytes, as the record holds it.
        text = c.reported;
        GatewayChange change;
        change.mac = kMac;
        change.*c.field = QString::fromUtf8(c.typed);
        // Mismatches lists the fields where the record after the change differs from what was
        // sent, and is empty on a match.
        const QStringList mismatches = Mismatches(now, change);
        EXPECT_EQ(mismatches.isEmpty(), c.matches) << c.name << ": " << mismatches.join('|').toStdString();
    }
}

// Fixture that writes test files into a temporary directory owned by the fixture.
class SecretFiles : public testing::Test
{
protected:
    // Writes the bytes, closes the file, then applies the given permissions, and returns the path
    // for the reader under test.
    QString Write(const char* name, const QByteArray& bytes, QFile::Permissions permissions)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        file.setPermissions(permissions);
        return path;
    }
    QTemporaryDir dir;
    // Read and write for the owner only: the mode the readers accept.
    const QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;
};

TEST_F(SecretFiles, OnlyAFileNoOneElseMayReadIsRead)
{
    // Only the first line becomes the secret; the second line is ignored.
    const SecretResult read = ReadSecretFile(Write("code", "Kælder 1\r\nanden linje\n", privateFile));
    ASSERT_TRUE(read.secret) << read.error.toStdString();
    EXPECT_EQ(*read.secret, "K\xE6lder 1"); // Windows-1252, the line break gone, the blank kept

#ifndef _WIN32 // Windows has no mode bits: who may read a file is its access list's business.
    // Each of group read, other read and other write, added on its own, makes the file refused,
    // and the error names chmod 600.
    for (const QFile::Permissions others : {QFile::ReadGroup, QFile::ReadOther, QFile::WriteOther}) {
        const SecretResult refused = ReadSecretFile(Write("open", "1234\n", privateFile | others));
        EXPECT_FALSE(refused.secret);
        EXPECT_TRUE(refused.error.contains("chmod 600")) << refused.error.toStdString();
    }
#endif
    // A character with no Windows-1252 form makes the file refused.
    const SecretResult foreign = ReadSecretFile(Write("sign", "✓\n", privateFile));
    EXPECT_FALSE(foreign.secret);
}

TEST_F(SecretFiles, AccessCodesByMacAddress)
{
    // Each line holds a MAC in either spelling, one separator (comma, semicolon or tab), then the
    // code. '#' lines and blank lines are skipped, and the code keeps later separators and its
    // trailing blank but loses the CR.
    const AccessCodeFile codes = ReadAccessCodeFile(Write("codes",
                                                          "# site A\n"
                                                          "00:1a:58:00:01:02,1234\n"
                                                          "\n"
                                                          "00-1A-58-00-01-03;med; og mellemrum \r\n"
                                                          "00:1a:58:00:01:04\tæøå\n",
                                                          privateFile));
    ASSERT_TRUE(codes.error.isEmpty()) << codes.error.toStdString();
    // Three codes come from the five lines.
    ASSERT_EQ(codes.codes.size(), 3u);
    EXPECT_EQ(codes.codes.at(kMac), "1234");
    EXPECT_EQ(codes.codes.at({0x00, 0x1a, 0x58, 0x00, 0x01, 0x03}), "med; og mellemrum ");
    EXPECT_EQ(codes.codes.at({0x00, 0x1a, 0x58, 0x00, 0x01, 0x04}), "\xE6\xF8\xE5");

    const AccessCodeFile twice =
        ReadAccessCodeFile(Write("twice", "00:1a:58:00:01:02,1\n00:1a:58:00:01:02,2\n", privateFile));
    EXPECT_TRUE(twice.codes.empty());
    EXPECT_TRUE(twice.error.contains("linje 2"));
    // A line that cannot be read is named by its number; its text may be a secret.
    const AccessCodeFile broken = ReadAccessCodeFile(Write("broken", "hemmelig-kode\n", privateFile));
    // The error names the line number but not the line's text.
    EXPECT_TRUE(broken.error.contains("linje 1") && !broken.error.contains("hemmelig"));
#ifndef _WIN32
    // Group read access refuses a code file just as it refuses a secret file.
    const AccessCodeFile open =
        ReadAccessCodeFile(Write("open", "00:1a:58:00:01:02,1\n", privateFile | QFile::ReadGroup));
    EXPECT_TRUE(open.codes.empty() && open.error.contains("chmod 600"));
#endif
}

} // namespace
} // namespace quarnel
