#include "ScanReport.h"

#include "device/ComServerVer2.h"
#include "device/V1Messages.h"
#include "discovery/support/Frames.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

namespace quarnel {
namespace {

std::unique_ptr<ComServerVer1> V1Record(const std::string& description)
{
    const test::Bytes reply = test::V1StatusReply({0x02, 0x51, 0, 0, 0, 1}, description, 59);
    return DecodeV1Status(reply.data() + 12, 68);
}

TEST(ScanReport, TableAlignsTheColumnTextsUnderTheHeaders)
{
    const auto record = V1Record("Kontor");
    const QStringList lines = FormatGateways({record.get()}, OutputFormat::Table).split('\n');
    ASSERT_EQ(lines.size(), 3); // header, row, empty after the last newline
    EXPECT_TRUE(lines[0].startsWith("Type     Beskrivelse  ID-nummer  Software"));
    EXPECT_TRUE(lines[1].startsWith("RQ58 v1  Kontor                  TOT123-3.15"));
    EXPECT_TRUE(lines[1].endsWith("0:00:59  Ja"));
    EXPECT_EQ(lines[0].indexOf("Kryptering"), lines[1].indexOf("Ja"));
}

TEST(ScanReport, TableKeepsControlCharactersFromTheNetworkOffTheTerminal)
{
    const auto record = V1Record("\x1b]0;owned\x07\r");
    const QString table = FormatGateways({record.get()}, OutputFormat::Table);
    EXPECT_FALSE(table.contains(QChar(0x1b)));
    EXPECT_FALSE(table.contains(QChar(0x07)));
    EXPECT_FALSE(table.contains('\r'));
}

TEST(ScanReport, CsvQuotesAndDefusesCells)
{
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
        const QStringList lines = FormatGateways({record.get()}, OutputFormat::Csv).split("\r\n");
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0],
                  "Type,Beskrivelse,ID-nummer,Software,Revision,MAC adresse,IP adresse,Netmaske,Gateway,"
                  "Port,Oppetid,Kryptering");
        EXPECT_TRUE(lines[1].startsWith("RQ58 v1," + c.cell + ",,TOT123-3.15,")) << lines[1].toStdString();
    }
}

TEST(ScanReport, JsonCarriesTheColumnsAndEveryRecordField)
{
    const auto v1 = V1Record("Hoveddør");
    ComServerVer2 v2;
    v2.m_type = 3;
    v2.m_variant = 4;
    v2.m_hostname = "RQ58-11336E";
    v2.m_counters[7] = 18446744073709551615ull;
    v2.m_mac = {0x02, 0x51, 0, 0, 0, 2};

    const QJsonObject root =
        QJsonDocument::fromJson(FormatGateways({v1.get(), &v2}, OutputFormat::Json).toUtf8()).object();
    const QJsonArray gateways = root["gateways"].toArray();
    ASSERT_EQ(gateways.size(), 2);
    const QJsonObject first = gateways[0].toObject();
    EXPECT_EQ(first["columns"].toObject()["Type"].toString(), "RQ58 v1");
    EXPECT_EQ(first["columns"].toObject().size(), 12);
    EXPECT_EQ(first["record"].toObject()["generation"].toInt(), 0);
    EXPECT_EQ(first["record"].toObject()["uptime"].toInt(), 59);
    EXPECT_FALSE(first["record"].toObject().contains("hostname"));

    const QJsonObject second = gateways[1].toObject();
    EXPECT_EQ(second["columns"].toObject()["Type"].toString(), "PT44-IP");
    const QJsonObject record = second["record"].toObject();
    EXPECT_EQ(record["generation"].toInt(), 1);
    EXPECT_EQ(record["hostname"].toString(), "RQ58-11336E");
    EXPECT_EQ(record["variant"].toInt(), 4);
    EXPECT_TRUE(record["pt44Ip"].toBool());
    EXPECT_EQ(record["counters"].toArray()[7].toString(), "18446744073709551615");
}

TEST(ScanReport, AdapterIsFoundByNameOrAddress)
{
    AdapterTable adapters;
    adapters[0] = NetworkAdapter{"eth0", {"192.0.2.1", "0.0.0.0", "255.255.255.0", "eth0 (Ethernet)"}};
    adapters[1] =
        NetworkAdapter{"wlan0", {"198.51.100.1", "0.0.0.0", "255.255.255.0", "wlan0 (Trådløst netværk)"}};
    EXPECT_EQ(FindAdapter(adapters, "wlan0"), 1);
    EXPECT_EQ(FindAdapter(adapters, "192.0.2.1"), 0);
    EXPECT_EQ(FindAdapter(adapters, "192.0.2"), std::nullopt);
    EXPECT_EQ(FindAdapter(adapters, "eth0 (Ethernet)"), std::nullopt);

    const QStringList csv = FormatAdapters(adapters, OutputFormat::Csv).split("\r\n");
    EXPECT_EQ(csv[0], "Nr,Navn,IP adresse,Netmaske,Gateway,Beskrivelse");
    EXPECT_EQ(csv[2],
              QString::fromUtf8("1,wlan0,198.51.100.1,255.255.255.0,0.0.0.0,wlan0 (Trådløst netværk)"));
}

} // namespace
} // namespace quarnel
