/*
 * Tests ReadPlan, which parses CSV bytes into a Plan of rows keyed by MAC address with per-row
 * errors. It also tests DiffPlanRow, which compares one row with a gateway record and yields the
 * GatewayChange to send or the errors that block it. Three fixture gateways cover a v1 record, a
 * v2 on DHCP and a v2 with a fixed address and two DNS servers. The last test exports gateways
 * with FormatGateways, reads the CSV back as a plan and expects an empty diff until a cell is
 * edited.
 */
#include "device/GatewayRecordV2.h"
#include "device/Cp1252.h"
#include "config/core/PlanDiff.h"
#include "report/PlanReader.h"
#include "report/ScanReport.h"
#include "support/TypedAddressCases.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Packs four octets with the first as the high byte, so Ip(192, 168, 1, 20) is 0xC0A80114.
    return a << 24 | b << 16 | c << 8 | d;
}

std::unique_ptr<GatewayRecord> V1Gateway()
{
    // A plain GatewayRecord rather than GatewayRecordV2, so v2-only columns such as DNS and
    // Hostnavn are errors against it.
    auto record = std::make_unique<GatewayRecord>();
    record->m_type = 2;
    record->m_mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x01};
    // The description is stored as Windows-1252 bytes. The round-trip test expects its export to
    // read back as no change.
    record->m_description = Utf8ToCp1252("Hoveddør");
    record->m_ip = Ip(192, 168, 1, 20);
    record->m_netmask = Ip(255, 255, 255, 0);
    record->m_gateway = Ip(192, 168, 1, 1);
    record->m_port = 7211;
    return record;
}

// Takes its address by DHCP: what it holds now is a lease.
std::unique_ptr<GatewayRecordV2> DhcpGateway()
{
    auto record = std::make_unique<GatewayRecordV2>();
    record->m_type = 3;
    record->m_mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x02};
    record->m_description = "=SUM(A1)"; // exported with the ' that keeps it text
    record->m_hostname = "RQ58-334402";
    record->m_ip = Ip(192, 168, 1, 57);
    record->m_netmask = Ip(255, 255, 255, 0);
    record->m_gateway = Ip(192, 168, 1, 1);
    record->m_port = 7211;
    // With auto DNS set, an "auto" DNS cell on this gateway asks for nothing.
    record->SetAutoDns(true);
    return record;
}

std::unique_ptr<GatewayRecordV2> FixedGateway()
{
    auto record = std::make_unique<GatewayRecordV2>();
    record->m_type = 3;
    record->m_mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x03};
    record->m_description = "Lager \"nord\", 1. sal";
    // The static and current address fields hold the same values, as on a gateway not using DHCP.
    record->m_ip = record->m_staticIp = Ip(10, 0, 0, 5);
    record->m_netmask = record->m_staticNetmask = Ip(255, 0, 0, 0);
    record->m_gateway = record->m_staticGateway = Ip(10, 0, 0, 1);
    record->m_port = 10001;
    record->SetDhcp(false);
    record->m_dns1 = Ip(10, 0, 0, 1);
    record->m_dns2 = Ip(8, 8, 8, 8);
    return record;
}

QString Cell(const Plan& plan, size_t row, PlanField field)
{
    const auto& cell = plan.rows.at(row).Cell(field);
    // An empty cell or a column missing from the header reads as "<keep>", meaning the row leaves
    // that field as the gateway has it.
    return cell ? cell->text : QStringLiteral("<keep>");
}

TEST(PlanReader, ReadsTheFilesAnExportOrASpreadsheetWrites)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // Every variant must give the same single row. The variants cover comma, semicolon or tab
    // separators and an optional UTF-8 BOM. They also vary CR LF or LF, with or without a final
    // line end, header names in any case and order, and quoted or space-padded cells, which are
    // trimmed. MACs may use colons, dashes or no separators.
    const Case cases[] = {
        {"comma, CR LF", "Type,MAC adresse,Beskrivelse,Port\r\nRQ58 v1,00:11:22:33:44:01,Kontor,7211\r\n"},
        {"semicolon, BOM, LF", "\xEF\xBB\xBFType;MAC adresse;Beskrivelse;Port\n;00-11-22-33-44-01;Kontor;7211"},
        {"tab, any case and order", "port\tbeskrivelse\tmac ADRESSE\n7211\tKontor\t001122334401\n"},
        {"quoted, spaces", "\"MAC adresse\",\"Beskrivelse\",Port\n\" 00:11:22:33:44:01 \",\"Kontor\", 7211 \n"},
        {"semicolon, no type column", "MAC adresse;Beskrivelse;Port\r\n00:11:22:33:44:01;Kontor;7211\r\n"},
    };
    for (const Case& c : cases) {
        const Plan plan = ReadPlan(c.bytes);
        ASSERT_TRUE(plan.error.isEmpty()) << c.name << ": " << plan.error.toStdString();
        ASSERT_EQ(plan.rows.size(), 1u) << c.name;
        EXPECT_EQ(plan.rows[0].mac, (MacAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x01})) << c.name;
        EXPECT_EQ(Cell(plan, 0, PlanField::Description), "Kontor") << c.name;
        EXPECT_EQ(Cell(plan, 0, PlanField::Port), "7211") << c.name;
        // A column absent from the header keeps the gateway's value.
        EXPECT_EQ(Cell(plan, 0, PlanField::Ip), "<keep>") << c.name;
    }

    // Quotes doubled inside quotes, separators and a line break inside a cell, the exporter's '
    // before a formula, Danish letters in UTF-8 and in Windows-1252, empty cells, a missing cell.
    const Plan cells = ReadPlan("MAC adresse;Beskrivelse;Domæne;DNS\r\n"
                                "00:11:22:33:44:01;\"Lager \"\"nord\"\"; 1. sal\";;auto\r\n"
                                "00:11:22:33:44:02;\"'=SUM(A1)\";'-x;\r\n"
                                "00:11:22:33:44:03;\"to\nlinjer\";'abc;8.8.8.8 1.1.1.1\r\n"
                                "00:11:22:33:44:04;Hoveddør\r\n");
    ASSERT_EQ(cells.rows.size(), 4u);
    EXPECT_EQ(Cell(cells, 0, PlanField::Description), "Lager \"nord\"; 1. sal");
    EXPECT_EQ(Cell(cells, 0, PlanField::Domain), "<keep>");
    EXPECT_EQ(Cell(cells, 0, PlanField::Dns), "auto");
    EXPECT_EQ(Cell(cells, 1, PlanField::Description), "=SUM(A1)");
    // The ' in front of a formula is removed, and the cell is marked defused.
    EXPECT_TRUE(cells.rows[1].Cell(PlanField::Description)->defused);
    // A cell starting with "-" is treated like a formula, so its ' goes; "abc" is not, so "'abc"
    // keeps it.
    EXPECT_EQ(Cell(cells, 1, PlanField::Domain), "-x");
    EXPECT_EQ(Cell(cells, 2, PlanField::Description), "to\nlinjer");
    EXPECT_EQ(Cell(cells, 2, PlanField::Domain), "'abc"); // no formula after it: kept
    EXPECT_EQ(cells.rows[3].line, 6);
    EXPECT_EQ(Cell(cells, 3, PlanField::Description), QString::fromUtf8("Hoveddør"));
    // A row with fewer cells than the header keeps the missing fields.
    EXPECT_EQ(Cell(cells, 3, PlanField::Dns), "<keep>");
    const Plan ansi = ReadPlan("MAC adresse;Beskrivelse\r\n00:11:22:33:44:04;Hoveddr\xF8\r\n");
    // These bytes are not valid UTF-8, so the text is read as Windows-1252, where 0xF8 is ø.
    EXPECT_EQ(Cell(ansi, 0, PlanField::Description), QString::fromUtf8("Hoveddrø"));
}

TEST(PlanReader, AMalformedRowIsMarkedAndTheOthersStay)
{
    const Plan plan = ReadPlan("MAC adresse,Beskrivelse\n"
                               "00:11:22:33:44:01,A\n"
                               "00:11:22:33:44,B\n"
                               ",C\n"
                               "00:11:22:33:44:02,D,E\n"
                               "00:11:22:33:44:03,F,,\n"
                               "\n"
                               "00:11:22:33:44:04,G\n"
                               "00:11:22:33:44:04,H\n"
                               "00:11:22:33:44:05,\"open");
    // Eight rows: the blank line is skipped, and every other line yields a row, even a malformed
    // one.
    ASSERT_EQ(plan.rows.size(), 8u);
    QStringList errors;
    for (const PlanRow& row : plan.rows) {
        errors << row.error;
    }
    EXPECT_EQ(errors, (QStringList{"", "MAC adressen '00:11:22:33:44' kan ikke læses", "rækken har ingen MAC adresse",
                                   "rækken har 3 felter, overskriften 2", "",
                                   QString::fromUtf8("gatewayen står i flere linjer (8, 9)"),
                                   QString::fromUtf8("gatewayen står også i linje 8"),
                                   QString::fromUtf8("et felt i anførselstegn slutter ikke")}));

    // Header problems fail the whole plan, not one row. Duplicate column names are found
    // regardless of case.
    EXPECT_EQ(ReadPlan("Type,Beskrivelse\nRQ58 v1,A\n").error, "planen har ingen kolonne 'MAC adresse'");
    EXPECT_EQ(ReadPlan("MAC adresse,Port,port\n").error, QString::fromUtf8("kolonnen 'port' står to gange i overskriften"));
    EXPECT_FALSE(ReadPlan("").error.isEmpty());
}

// A gateway named on several rows runs on none of them. Its first row lists every line it stands
// in and the others point back to it: one list per gateway, however often the plan repeats it.
TEST(PlanReader, AGatewayOnSeveralRowsIsListedOnce)
{
    const Plan plan = ReadPlan("MAC adresse,Beskrivelse\n"
                               "00:11:22:33:44:01,A\n"
                               "00:11:22:33:44:02,B\n"
                               "001122334401,C\n"
                               "00:11:22:33:44:03,D\n"
                               "00-11-22-33-44-02,E\n"
                               "00:11:22:33:44:01,F\n");
    QStringList errors;
    for (const PlanRow& row : plan.rows) {
        errors << row.error;
    }
    EXPECT_EQ(errors, (QStringList{QString::fromUtf8("gatewayen står i flere linjer (2, 4, 7)"),
                                   QString::fromUtf8("gatewayen står i flere linjer (3, 6)"),
                                   QString::fromUtf8("gatewayen står også i linje 2"), "",
                                   QString::fromUtf8("gatewayen står også i linje 3"),
                                   QString::fromUtf8("gatewayen står også i linje 2")}));

    // Thousands of rows for one gateway: the messages grow with the plan, not with its square.
    QByteArray many = "MAC adresse\n";
    const int rows = 3000;
    for (int n = 0; n < rows; ++n) {
        many += "00:11:22:33:44:01\n";
    }
    const Plan repeated = ReadPlan(many);
    ASSERT_EQ(repeated.rows.size(), static_cast<size_t>(rows));
    qsizetype total = 0;
    for (const PlanRow& row : repeated.rows) {
        total += row.error.size();
    }
    // The first row lists all 3000 lines, which takes 2999 commas.
    EXPECT_EQ(repeated.rows.front().error.count(QLatin1Char(',')), rows - 1);
    // Every other row holds only a short back reference, so the total grows linearly with the row
    // count.
    EXPECT_LT(total, 40 * rows + repeated.rows.front().error.size());
}

PlanRow Row(const QByteArray& header, const QByteArray& cells)
{
    // Builds a one-row plan and fails if the row itself has an error, so each case below tests
    // only the diff.
    const Plan plan = ReadPlan(header + "\n" + cells + "\n");
    EXPECT_EQ(plan.rows.size(), 1u);
    EXPECT_TRUE(plan.rows.at(0).error.isEmpty()) << plan.rows.at(0).error.toStdString();
    return plan.rows.at(0);
}

TEST(PlanDiff, SendsOnlyWhatTheRowChanges)
{
    const auto v1 = V1Gateway();
    const auto dhcp = DhcpGateway();
    const auto fixed = FixedGateway();
    const QByteArray addressHeader = "MAC adresse,IP adresse,Netmaske,Gateway,DHCP,DNS,Port";
    struct Case
    {
        const char* name;
        const GatewayRecord* gateway;
        QByteArray cells;
        QString expected; // DescribeChange, or the first error
    };
    // A DHCP row that repeats the lease changes nothing. A new address, or DHCP set to NEJ,
    // switches the gateway to fixed and fills the other address fields from the record. DHCP
    // values compare regardless of case, DNS cells may be separated by several spaces, and the
    // port is sent as typed, even "x1".
    const Case cases[] = {
        {"DHCP lease as exported", dhcp.get(), "00:11:22:33:44:02,192.168.1.57,255.255.255.0,192.168.1.1,,,7211", ""},
        {"DHCP gateway, new address", dhcp.get(), "00:11:22:33:44:02,192.168.1.80,,,,,",
         "DHCP nej, IP adresse 192.168.1.80, Netmaske 255.255.255.0, Gateway 192.168.1.1"},
        {"DHCP gateway keeps its lease as fixed", dhcp.get(), "00:11:22:33:44:02,,,,NEJ,,",
         "DHCP nej, IP adresse 192.168.1.57, Netmaske 255.255.255.0, Gateway 192.168.1.1"},
        {"DHCP ja on a DHCP gateway", dhcp.get(), "00:11:22:33:44:02,192.168.1.57,,,ja,auto,", ""},
        {"fixed gateway back to DHCP", fixed.get(), "00:11:22:33:44:03,10.0.0.5,,,ja,auto,", "DHCP ja, DNS auto"},
        {"DHCP ja with a new address", fixed.get(), "00:11:22:33:44:03,10.0.0.6,,,ja,,",
         "DHCP ja passer ikke med en ny IP adresse, Netmaske eller Gateway"},
        {"fixed gateway, new netmask", fixed.get(), "00:11:22:33:44:03,,255.255.0.0,,,,",
         "IP adresse 10.0.0.5, Netmaske 255.255.0.0, Gateway 10.0.0.1"},
        {"same DNS servers", fixed.get(), "00:11:22:33:44:03,,,,,10.0.0.1  8.8.8.8,10001", ""},
        {"one DNS server", fixed.get(), "00:11:22:33:44:03,,,,,1.1.1.1,", "DNS 1.1.1.1"},
        {"fixed DNS on a DHCP gateway", dhcp.get(), "00:11:22:33:44:02,,,,,10.0.0.1 8.8.8.8,",
         "DNS 10.0.0.1 8.8.8.8"},
        {"three DNS servers", dhcp.get(), "00:11:22:33:44:02,,,,,1.1.1.1 2.2.2.2 3.3.3.3,",
         "DNS har plads til to servere, ikke 3"},
        {"bad DNS", dhcp.get(), "00:11:22:33:44:02,,,,,automatisk,",
         "DNS skal være auto eller en eller to IPv4-adresser, ikke 'automatisk'"},
        {"port as typed", fixed.get(), "00:11:22:33:44:03,,,,,,7300", "Port 7300"},
        {"port not a number", fixed.get(), "00:11:22:33:44:03,,,,,,x1", "Port x1"},
        {"bad address", fixed.get(), "00:11:22:33:44:03,10.0.0.300,,,,,", "IP adresse '10.0.0.300' er ikke en IPv4-adresse"},
        {"bad DHCP", fixed.get(), "00:11:22:33:44:03,,,,måske,,", "DHCP skal være ja eller nej, ikke 'måske'"},
        {"v1, new gateway", v1.get(), "00:11:22:33:44:01,,,192.168.1.254,nej,,",
         "IP adresse 192.168.1.20, Netmaske 255.255.255.0, Gateway 192.168.1.254"},
        {"v1 with DHCP", v1.get(), "00:11:22:33:44:01,,,,ja,,", "en v1-gateway kan ikke hente sin adresse med DHCP"},
        {"v1 with DNS", v1.get(), "00:11:22:33:44:01,,,,,auto,", "kolonnen DNS gælder kun v2-gateways"},
    };
    for (const Case& c : cases) {
        const PlanDiff diff = DiffPlanRow(Row(addressHeader, c.cells), *c.gateway);
        // Rows without errors are checked by their description, failing rows by their first error
        // only.
        const QString got = diff.errors.isEmpty() ? DescribeChange(diff.change) : diff.errors.front();
        EXPECT_EQ(got.toStdString(), c.expected.toStdString()) << c.name;
        // The change carries the gateway's MAC whether the row changes something, nothing, or
        // fails.
        EXPECT_EQ(diff.change.mac, c.gateway->m_mac) << c.name;
    }

    // Texts: the exported form of the gateway's own text is no change, whatever the export did
    // to it; a text with a leading ' of its own survives the exporter's ' rule.
    auto quoted = FixedGateway();
    quoted->m_description = "'=x";
    const QByteArray textHeader = "MAC adresse,Beskrivelse,Hostnavn,Domæne,Registreringsadresse";
    // A gateway text that begins with ' matches a cell of that same text, so the ' rule does not
    // turn it into a change.
    EXPECT_TRUE(DiffPlanRow(Row(textHeader, "00:11:22:33:44:03,'=x,,,"), *quoted).change.IsEmpty());
    // The defused "'=SUM(A1)" matches the stored "=SUM(A1)", and the repeated hostname is no
    // change either.
    EXPECT_TRUE(DiffPlanRow(Row(textHeader, "00:11:22:33:44:02,'=SUM(A1),RQ58-334402,,"), *dhcp).change.IsEmpty());
    const PlanDiff texts = DiffPlanRow(Row(textHeader, "00:11:22:33:44:02,Lager,RQ58-lager,site.local,10.0.0.9"), *dhcp);
    EXPECT_EQ(DescribeChange(texts.change).toStdString(),
              "Beskrivelse \"Lager\", Hostnavn \"RQ58-lager\", Domæne \"site.local\", Registreringsadresse \"10.0.0.9\"");
    // Hostname, like DNS, is a v2-only column.
    EXPECT_EQ(DiffPlanRow(Row(textHeader, "00:11:22:33:44:01,,RQ58-x,,"), *v1).errors,
              QStringList{QString::fromUtf8("kolonnen Hostnavn gælder kun v2-gateways")});
}

// A plan's address cells are read by the one parser the dialogs use. The reader trims a cell and
// an empty one keeps the gateway's value, so only the texts that survive as typed are run.
TEST(PlanDiff, AddressCellsAsTheDialogsReadThem)
{
    const auto fixed = FixedGateway();
    const QByteArray header = "MAC adresse,IP adresse,Netmaske,Gateway,DHCP,DNS,Port";
    for (const test::TypedAddressCase& a : test::kTypedAddressCases) {
        const QString text = QString::fromUtf8(a.text);
        // Empty cells mean keep and padded ones are trimmed, so those texts would never reach the
        // address parser as typed.
        if (text.isEmpty() || text != text.trimmed()) {
            continue;
        }
        // Each text is tried as the IP address, as the only DNS server, and as a second DNS server
        // after a valid one.
        for (const QByteArray& cells :
             {"00:11:22:33:44:03," + text.toUtf8() + ",,,,,", "00:11:22:33:44:03,,,,," + text.toUtf8() + ",",
              "00:11:22:33:44:03,,,,,10.0.0.1 " + text.toUtf8() + ","}) {
            const PlanDiff diff = DiffPlanRow(Row(header, cells), *fixed);
            EXPECT_EQ(diff.errors.isEmpty(), a.valid) << cells.toStdString();
        }
    }
}

// An export read back as a plan asks for nothing; one edited cell asks for exactly that.
TEST(PlanDiff, AnExportReadBackChangesNothingUntilACellIsEdited)
{
    const auto v1 = V1Gateway();
    const auto dhcp = DhcpGateway();
    const auto fixed = FixedGateway();
    auto hostile = FixedGateway();
    hostile->m_mac[5] = 0x04;
    // The explicit length keeps the embedded NUL, so the description holds control characters and
    // a NUL that the export must carry through unchanged.
    hostile->m_description = std::string("Port\x1b[2J\0nord", 12);
    const std::vector<const GatewayRecord*> gateways{v1.get(), dhcp.get(), fixed.get(), hostile.get()};

    // The default CSV style and SPREADSHEET_CSV must both round-trip.
    for (const CsvStyle style : {CsvStyle{}, SPREADSHEET_CSV}) {
        const QString exported = FormatGateways(gateways, OutputFormat::Csv, std::nullopt, style);
        const Plan plan = ReadPlan(exported.toUtf8());
        ASSERT_EQ(plan.rows.size(), gateways.size());
        for (size_t i = 0; i < gateways.size(); ++i) {
            const PlanDiff diff = DiffPlanRow(plan.rows[i], *gateways[i]);
            EXPECT_TRUE(diff.errors.isEmpty() && diff.change.IsEmpty())
                << "row " << i << ": " << DescribeChange(diff.change).toStdString();
        }

        const QString edited = QString(exported).replace(QStringLiteral("192.168.1.57"), QStringLiteral("192.168.1.99"));
        const Plan editedPlan = ReadPlan(edited.toUtf8());
        for (size_t i = 0; i < gateways.size(); ++i) {
            const PlanDiff diff = DiffPlanRow(editedPlan.rows[i], *gateways[i]);
            GatewayChange expected;
            expected.mac = gateways[i]->m_mac;
            if (gateways[i] == dhcp.get()) {
                // A new IP on a DHCP gateway turns DHCP off and sends the netmask and gateway
                // taken from the record.
                expected.dhcp = false;
                expected.ip = "192.168.1.99";
                expected.netmask = "255.255.255.0";
                expected.gateway = "192.168.1.1";
            }
            EXPECT_EQ(diff.change, expected) << "row " << i << ": " << DescribeChange(diff.change).toStdString();
        }
    }
}

} // namespace
} // namespace quarnel
