/*
 * Tests the gateway and adapter reports in table, CSV and JSON form. The records are decoded from
 * a v1 status reply or filled in by hand as v2 records. FormatGateways renders a whole list at
 * once. GatewayReportWriter takes records one at a time through Add, hands its bytes to a callback
 * and is closed with Finish, and one test checks that both paths give the same text. The other
 * tests cover hostile descriptions, CSV quoting and formula defusing, separators and byte order
 * mark, JSON fields, reception figures, and adapter lookup and listing.
 */
#include "report/ScanReport.h"

#include "device/GatewayRecordV2.h"
#include "device/Cp1252.h"
#include "device/V1Messages.h"
#include "support/Frames.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quarnel {
namespace {

// Every test record goes through the real decoder, built from a reply with a fixed MAC, the given
// description and the number 59.
std::unique_ptr<GatewayRecord> V1Record(const std::string& description)
{
    // The 59 comes back as the uptime: "0:00:59" in the table and 59 in the JSON record.
    const test::Bytes reply = test::V1StatusReply({0x02, 0x51, 0, 0, 0, 1}, description, 59);
    return DecodeV1Status(reply.data() + 12, 68);
}

// The table pads each column to a common width, so header and row line up.
TEST(ScanReport, TableAlignsTheColumnTextsUnderTheHeaders)
{
    const auto record = V1Record("Kontor");
    const QStringList lines = FormatGateways({record.get()}, OutputFormat::Table).split('\n');
    ASSERT_EQ(lines.size(), 3); // header, row, empty after the last newline
    EXPECT_TRUE(lines[0].startsWith("Type     Beskrivelse  ID-nummer  Software"));
    // Kontor is padded to the width of Beskrivelse and the empty ID-nummer column to the width of
    // its header, so TOT123-3.15 starts right under Software.
    EXPECT_TRUE(lines[1].startsWith("RQ58 v1  Kontor                  TOT123-3.15"));
    EXPECT_TRUE(lines[1].endsWith("0:00:59  Ja"));
    // Alignment is checked at the last column: Kryptering and Ja must start at the same index,
    // which holds only if every earlier column is padded to the same width in both lines.
    EXPECT_EQ(lines[0].indexOf("Kryptering"), lines[1].indexOf("Ja"));
}

// Descriptions as a hostile host on the LAN could send them (Windows-1252 bytes): an escape
// sequence that retitles the terminal, NUL, DEL, and the bytes 0x81 and 0x9D, which become the
// C1 controls U+0081 and U+009D (an 8-bit OSC).
const std::string HOSTILE[] = {
    std::string("\x1b]0;owned\x07\x1b[2J"),
    std::string("Port\0nord", 9),
    std::string("Lager\x7f\x7f"),
    std::string("\x9d" "0;x\x9c\x81 C1"),
    std::string("to\r\nlinjer\tog\x1b[6n"),
};

// Every character a report writes, except the line ends the format itself uses.
bool HasControlCharacter(const QString& text, const QString& lineEnd)
{
    // Only the format's own line end is removed before the scan, so a bare CR in the table or
    // JSON, or a bare LF in the CSV, still counts as a control character taken from the data.
    QString body = text;
    body.remove(lineEnd);
    // Other_Control is the Unicode category Cc, which covers NUL to U+001F, DEL and the C1 range
    // U+0080 to U+009F.
    return std::any_of(body.begin(), body.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

TEST(ScanReport, NoFormatLetsAControlCharacterFromTheNetworkThrough)
{
    for (const std::string& description : HOSTILE) {
        // The description is set straight on the record after decoding, so NUL and the other raw
        // bytes reach the formatters without passing through the reply builder.
        auto record = V1Record("");
        record->m_description = description; // as a v2 gateway may send it: NUL included
        const QString table = FormatGateways({record.get()}, OutputFormat::Table);
        const QString csv = FormatGateways({record.get()}, OutputFormat::Csv);
        const QString json = FormatGateways({record.get()}, OutputFormat::Json);
        // Each format is checked against its own line end: LF for the table and JSON, CRLF for the
        // CSV.
        EXPECT_FALSE(HasControlCharacter(table, "\n")) << table.toStdString();
        EXPECT_FALSE(HasControlCharacter(csv, "\r\n")) << csv.toStdString();
        EXPECT_FALSE(HasControlCharacter(json, "\n")) << json.toStdString();

        // Table and CSV show the same stand-in for each control character.
        const QString expected = [&] {
            // The expected cell converts the raw Windows-1252 bytes to UTF-8 first, so 0x81 and
            // 0x9D become U+0081 and U+009D. It then puts U+FFFD in place of each control
            // character, whether ESC, NUL, DEL, CR, LF, tab or C1.
            QString text = QString::fromStdString(Cp1252ToUtf8(description));
            for (QChar& c : text) {
                if (c.category() == QChar::Other_Control) {
                    c = QChar(0xFFFD);
                }
            }
            return text;
        }();
        EXPECT_TRUE(table.split('\n')[1].contains(expected)) << table.toStdString();
        EXPECT_TRUE(csv.split("\r\n")[1].contains(expected)) << csv.toStdString();

        // JSON keeps the text exact.
        const QJsonObject gateway =
            QJsonDocument::fromJson(json.toUtf8()).object()["gateways"].toArray()[0].toObject();
        // JSON keeps the converted text, control characters included, in both the raw record and
        // the Beskrivelse column, and leaves it to JSON escaping to keep them out of the output
        // bytes.
        EXPECT_EQ(gateway["record"].toObject()["description"].toString(),
                  QString::fromStdString(Cp1252ToUtf8(description)));
        EXPECT_EQ(gateway["columns"].toObject()["Beskrivelse"].toString(),
                  QString::fromStdString(Cp1252ToUtf8(description)));
    }
    auto record = V1Record("");
    record->m_description = HOSTILE[3];
    const QString json = FormatGateways({record.get()}, OutputFormat::Json);
    EXPECT_TRUE(json.contains(QString::fromUtf8(R"("description":"\u009d0;xœ\u0081 C1")"))) << json.toStdString();
}

TEST(ScanReport, JsonEndsWithTheReceptionFigures)
{
    const auto record = V1Record("Kontor");
    ReceiveHealth reception;
    reception.lostReplies = 37;
    reception.bufferBytes = 425984;
    // Passing ReceiveHealth as a third argument adds lostReplies and receiveBufferBytes to the
    // root beside the gateways array.
    const QJsonObject root =
        QJsonDocument::fromJson(FormatGateways({record.get()}, OutputFormat::Json, reception).toUtf8()).object();
    EXPECT_EQ(root["gateways"].toArray().size(), 1);
    EXPECT_EQ(root["lostReplies"].toInt(), 37);
    EXPECT_EQ(root["receiveBufferBytes"].toInt(), 425984);

    // With no records and no ReceiveHealth, the root still holds an empty gateways array but has
    // no lostReplies key.
    const QJsonObject empty = QJsonDocument::fromJson(FormatGateways({}, OutputFormat::Json).toUtf8()).object();
    EXPECT_TRUE(empty["gateways"].toArray().isEmpty());
    EXPECT_FALSE(empty.contains("lostReplies"));
}

TEST(ScanReport, WriterHandsLongReportsOverInPieces)
{
    std::vector<std::unique_ptr<GatewayRecord>> records;
    // Two thousand records make the report long enough that the writer must hand it over in
    // several pieces.
    for (int n = 0; n < 2000; ++n) {
        records.push_back(V1Record("Gateway " + std::to_string(n)));
    }
    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Json}) {
        std::vector<size_t> pieces;
        std::string whole;
        // The callback keeps each piece's size and appends its bytes, so both the splitting and
        // the joined text can be checked.
        GatewayReportWriter writer(format, [&](std::string_view bytes) {
            pieces.push_back(bytes.size());
            whole += bytes;
        });
        for (const auto& record : records) {
            writer.Add(*record);
        }
        writer.Finish();
        // More than two pieces, none reaching 128 KiB: the writer passes text on as it goes, not
        // in one block at the end.
        EXPECT_GT(pieces.size(), 2u);
        EXPECT_LT(*std::max_element(pieces.begin(), pieces.end()), 128u * 1024);
        std::vector<const GatewayRecord*> all;
        for (const auto& record : records) {
            all.push_back(record.get());
        }
        // The streamed bytes must equal FormatGateways' text for the same records in the same
        // order.
        EXPECT_EQ(QString::fromStdString(whole), FormatGateways(all, format));
    }
}

TEST(ScanReport, CsvQuotesAndDefusesCells)
{
    // A comma or quote forces quotes, with inner quotes doubled. A leading =, +, - or @ gets an
    // apostrophe so spreadsheets read the cell as text. For =HYPERLINK both rules apply, and the
    // apostrophe goes inside the quotes.
    const struct
    {
        std::string description;
        QString cell;
    } cases[] = {
        {"Lager", "Lager"},
        {"Lager, nord", "\"Lager, nord\""},
        {"Sagt \"hej\"", "\"Sagt \"\"hej\"\"\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"K\xe6lder", "Kælder"},
    };
    for (const auto& c : cases) {
        const auto record = V1Record(c.description);
        // Splitting on CRLF gives the header, the row and an empty string after the final CRLF,
        // hence three.
        const QStringList lines = FormatGateways({record.get()}, OutputFormat::Csv).split("\r\n");
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0],
                  "Type,Beskrivelse,ID-nummer,Software,Revision,MAC adresse,IP adresse,Netmaske,Gateway,"
                  "Port,Oppetid,Kryptering");
        // The doubled comma is the empty ID-nummer column between the description and the
        // software.
        EXPECT_TRUE(lines[1].startsWith("RQ58 v1," + c.cell + ",,TOT123-3.15,")) << lines[1].toStdString();
    }
}

// The same cells under each style: only the separator in use forces quotes (besides the quote
// itself), a line break never splits a row, a formula stays defused, and the byte order mark
// leads the file only when asked.
TEST(ScanReport, CsvFollowsTheSeparatorAndByteOrderMark)
{
    const std::string bom = "\xEF\xBB\xBF";
    // The default style is a comma with no mark, while SPREADSHEET_CSV is a semicolon with the
    // mark. The semicolon in "Lager nord; syd" needs quotes only in the styles that use it as
    // separator.
    const struct
    {
        CsvStyle style;
        std::string start; // of the file
        QString plain;     // the cell of "Lager nord; syd"
    } cases[] = {
        {{}, "Type,", "Lager nord; syd"},
        {SPREADSHEET_CSV, bom + "Type;", "\"Lager nord; syd\""},
        {{';', false}, "Type;", "\"Lager nord; syd\""},
        {{'\t', false}, "Type\t", "Lager nord; syd"},
    };
    // The first description holds a formula start, a semicolon, a comma, quotes and a line feed,
    // so one cell meets every rule at once.
    const auto first = V1Record("=1+2; \"A\", B\nC");
    const auto second = V1Record("Lager nord; syd");
    for (const auto& c : cases) {
        std::string bytes;
        GatewayReportWriter writer(OutputFormat::Csv, [&bytes](std::string_view piece) { bytes += piece; }, c.style);
        writer.Add(*first);
        writer.Add(*second);
        writer.Finish();
        // rfind from position 0 matches only at the start, so this checks how the file begins,
        // mark included where the style asks for it.
        EXPECT_EQ(bytes.rfind(c.start, 0), 0u) << bytes;
        // The mark never appears a second time, neither per row nor per piece handed over.
        EXPECT_EQ(bytes.find(bom, 1), std::string::npos);

        const QString separator = QChar::fromLatin1(c.style.separator);
        // Lines are taken from Type on, which skips any leading mark, and are split on CRLF
        // whatever the separator.
        const QStringList lines = QString::fromStdString(bytes.substr(bytes.find("Type"))).split("\r\n");
        // Four pieces (header, two rows and the empty tail) show that the line feed inside the
        // first description did not split its row.
        ASSERT_EQ(lines.size(), 4) << bytes;
        // Eleven separators mean twelve columns, as in the header.
        EXPECT_EQ(lines[0].count(separator), 11);
        // In every style the line feed becomes U+FFFD, the leading = gets an apostrophe and the
        // cell is quoted, since it contains a quote.
        EXPECT_TRUE(lines[1].startsWith("RQ58 v1" + separator + "\"'=1+2; \"\"A\"\", B\uFFFDC\"" + separator +
                                        separator + "TOT123-3.15"))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith("RQ58 v1" + separator + c.plain + separator)) << lines[2].toStdString();
        EXPECT_EQ(lines[3], "");
    }
}

TEST(ScanReport, JsonCarriesTheColumnsAndEveryRecordField)
{
    const auto v1 = V1Record("Hoveddør");
    GatewayRecordV2 v2;
    v2.m_type = 3;
    v2.m_variant = 4;
    v2.m_hostname = "RQ58-11336E";
    // The largest 64-bit value is used to check that counters keep every digit.
    v2.m_counters[7] = 18446744073709551615ull;
    v2.m_mac = {0x02, 0x51, 0, 0, 0, 2};

    // One v1 and one v2 record in a single report show what each generation carries.
    const QJsonObject root =
        QJsonDocument::fromJson(FormatGateways({v1.get(), &v2}, OutputFormat::Json).toUtf8()).object();
    const QJsonArray gateways = root["gateways"].toArray();
    ASSERT_EQ(gateways.size(), 2);
    const QJsonObject first = gateways[0].toObject();
    EXPECT_EQ(first["columns"].toObject()["Type"].toString(), "RQ58 v1");
    // Twelve columns, the same set the CSV header names.
    EXPECT_EQ(first["columns"].toObject().size(), 12);
    // generation is 0 for v1 and 1 for v2, and a v1 record has no hostname key at all.
    EXPECT_EQ(first["record"].toObject()["generation"].toInt(), 0);
    EXPECT_EQ(first["record"].toObject()["uptime"].toInt(), 59);
    EXPECT_FALSE(first["record"].toObject().contains("hostname"));

    const QJsonObject second = gateways[1].toObject();
    // With type 3 and variant 4 the Type column reads PT44-IP and the record sets pt44Ip.
    EXPECT_EQ(second["columns"].toObject()["Type"].toString(), "PT44-IP");
    const QJsonObject record = second["record"].toObject();
    EXPECT_EQ(record["generation"].toInt(), 1);
    EXPECT_EQ(record["hostname"].toString(), "RQ58-11336E");
    EXPECT_EQ(record["variant"].toInt(), 4);
    EXPECT_TRUE(record["pt44Ip"].toBool());
    // The counter comes back as a decimal string; a JSON number read as a double could not hold
    // all its digits.
    EXPECT_EQ(record["counters"].toArray()[7].toString(), "18446744073709551615");
    // Addresses as the records write them.
    v2.m_ip = 0xC0A80164;
    v2.m_staticNetmask = 0xFFFFFF00;
    v2.m_staticGateway = 0x0A000001;
    // The JSON addresses are compared with the record's own text getters, staticIp among them
    // though it was never set, so both write addresses the same way.
    const QJsonObject fields = QJsonDocument::fromJson(FormatGateways({&v2}, OutputFormat::Json).toUtf8())
                                   .object()["gateways"][0]["record"]
                                   .toObject();
    for (const auto& [name, text] : {std::pair{"ip", v2.GetIpText()}, {"staticNetmask", v2.GetStaticNetmaskText()},
                                     {"staticGateway", v2.GetStaticGatewayText()}, {"staticIp", v2.GetStaticIpText()}}) {
        EXPECT_EQ(fields[name].toString().toStdString(), text) << name;
    }
}

TEST(ScanReport, AdapterIsFoundByNameOrAddress)
{
    AdapterTable adapters;
    adapters[0] = NetworkAdapter{"eth0", {"192.0.2.1", "0.0.0.0", "255.255.255.0", "eth0 (Ethernet)"}};
    adapters[1] =
        NetworkAdapter{"wlan0", {"198.51.100.1", "0.0.0.0", "255.255.255.0", "wlan0 (Trådløst netværk)"}};
    // FindAdapter matches an adapter's name or IP address exactly and returns its table key. A
    // prefix of an address, or the description, finds nothing.
    EXPECT_EQ(FindAdapter(adapters, "wlan0"), 1);
    EXPECT_EQ(FindAdapter(adapters, "192.0.2.1"), 0);
    EXPECT_EQ(FindAdapter(adapters, "192.0.2"), std::nullopt);
    EXPECT_EQ(FindAdapter(adapters, "eth0 (Ethernet)"), std::nullopt);

    const QStringList csv = FormatAdapters(adapters, OutputFormat::Csv).split("\r\n");
    EXPECT_EQ(csv[0], "Nr,Navn,IP adresse,Netmaske,Gateway,Beskrivelse");
    EXPECT_EQ(csv[2],
              QString::fromUtf8("1,wlan0,198.51.100.1,255.255.255.0,0.0.0.0,wlan0 (Trådløst netværk)"));
}

TEST(ScanReport, EveryAdaptersReportSaysWhereEachGatewayAnsweredAndHowManyPerAdapter)
{
    const auto record = V1Record("Dør");
    const auto report = [&](OutputFormat format) {
        std::string text;
        // The fourth constructor argument adds the adapter column, and Add then takes the adapter
        // name as its second argument.
        GatewayReportWriter writer(format, [&](std::string_view bytes) { text += bytes; }, {}, true);
        writer.Add(*record, "eth1");
        writer.Finish();
        return QString::fromStdString(text);
    };
    const QStringList csv = report(OutputFormat::Csv).split("\r\n");
    // In CSV and the table the Netværkskort column comes last; in JSON it is an adapter field on
    // each gateway entry.
    EXPECT_TRUE(csv[0].endsWith(QString::fromUtf8(",Kryptering,Netværkskort")));
    EXPECT_TRUE(csv[1].endsWith(",eth1"));
    const QStringList table = report(OutputFormat::Table).split('\n');
    EXPECT_TRUE(table[0].endsWith(QString::fromUtf8("Netværkskort")));
    EXPECT_TRUE(table[1].endsWith("eth1"));
    const QJsonObject json = QJsonDocument::fromJson(report(OutputFormat::Json).toUtf8()).object();
    EXPECT_EQ(json["gateways"][0]["adapter"].toString(), "eth1");

    AdapterTable adapters;
    adapters[0] = NetworkAdapter{"eth0", {"192.0.2.1", "0.0.0.0", "255.255.255.0", "eth0 (Ethernet)"}};
    adapters[1] = NetworkAdapter{"eth1", {"198.51.100.1", "0.0.0.0", "255.255.255.0", "eth1 (Ethernet)"}};
    // counts follows table order and adds a Gateways column, in which a zero count is still
    // written.
    const std::vector<size_t> counts{0, 12};
    const QStringList withCounts = FormatAdapters(adapters, OutputFormat::Csv, {}, counts).split("\r\n");
    EXPECT_EQ(withCounts[0], "Nr,Navn,IP adresse,Netmaske,Gateway,Beskrivelse,Gateways");
    EXPECT_TRUE(withCounts[2].endsWith("eth1 (Ethernet),12"));
    const QJsonArray list =
        QJsonDocument::fromJson(FormatAdapters(adapters, OutputFormat::Json, {}, counts).toUtf8())
            .object()["adapters"]
            .toArray();
    EXPECT_EQ(list[0]["gateways"].toInt(), 0);
    EXPECT_EQ(list[1]["gateways"].toInt(), 12);
}

} // namespace
} // namespace quarnel
