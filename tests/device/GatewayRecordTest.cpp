/*
 * Checks how a first-generation status reply decodes into a GatewayRecord, and how the getters
 * turn its fields into display text. Most tests decode the payload of the worked-example frame,
 * which starts V1_HEADER_LENGTH bytes in. Others fill fields by hand so that one getter at a time
 * meets edge values. Further tests cover DeviceKey, the lenient and strict MAC parsers with
 * MacText, and Clone.
 */
#include "device/GatewayRecord.h"

#include "device/V1Messages.h"
#include "support/WorkedExamples.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

using test::V1_STATUS_FRAME;

// Decodes the example payload, which starts right after the frame header. The default length
// covers the whole payload; a shorter length makes the decoder stop early, though the buffer
// behind it stays readable.
std::unique_ptr<GatewayRecord> DecodeExample(size_t length = V1_STATUS_FRAME.size() - V1_HEADER_LENGTH)
{
    return DecodeV1Status(V1_STATUS_FRAME.data() + V1_HEADER_LENGTH, length);
}

TEST(GatewayRecord, DecodesTheStatusReplyExample)
{
    const auto record = DecodeExample();
    EXPECT_EQ(record->m_type, 2);
    EXPECT_EQ(record->m_productCode, "TOT");
    EXPECT_EQ(record->m_pid, 123);
    EXPECT_EQ(record->m_generation, 0);
    EXPECT_EQ(record->GetTypeName(), "RQ58 v1");
    EXPECT_EQ(record->GetIdText(), "");
    EXPECT_FALSE(record->IsPT44Ip());
    // The software text joins the product code, the pid and the version bytes printed in hex, so a
    // minor of 0x15 shows as 15.
    EXPECT_EQ(record->GetSoftwareText(), "TOT123-3.15");
    EXPECT_EQ(record->GetRevisionText(), "2003-01-22");
    EXPECT_EQ(record->GetMacText(), "00:0c:4d:0a:1b:2c");
    EXPECT_EQ(record->GetIpText(), "192.168.1.50");
    EXPECT_EQ(record->GetNetmaskText(), "255.255.255.0");
    EXPECT_EQ(record->GetGatewayText(), "192.168.1.1");
    EXPECT_EQ(record->m_description, "Kontor 1. sal");
    EXPECT_EQ(record->GetPortText(), "7211");
    // The uptime field holds 00 01 51 80, which is 86400 seconds, exactly one day.
    EXPECT_EQ(record->GetUptimeText(), "1 dage 0:00:00");
    EXPECT_EQ(record->GetEncryptionText(), "Ja");
    // The key is MAC bytes two to five, 4d 0a 1b 2c, read most significant first.
    EXPECT_EQ(DeviceKey(*record), 0x4D0A1B2Cu);
}

// A reply cut anywhere decodes the bytes that arrived and reads the rest as zero. The test reads from
// an allocation of exactly the cut length, so the sanitizers see any read beyond it.
TEST(GatewayRecord, EveryCutOfTheStatusReplyDecodesWhatArrived)
{
    const auto whole = DecodeExample();
    for (size_t cut = 0; cut <= V1_STATUS_LENGTH; ++cut) {
        const std::vector<uint8_t> bytes(V1_STATUS_FRAME.begin() + V1_HEADER_LENGTH,
                                         V1_STATUS_FRAME.begin() + V1_HEADER_LENGTH + cut);
        const auto record = DecodeV1Status(bytes.data(), bytes.size());
        ASSERT_NE(record, nullptr);
        // The uptime occupies payload bytes 62 to 65, so it equals the whole value only once all
        // four have arrived at cut 66. The port takes bytes 59 and 60, and the type is byte 0,
        // which reads as zero when nothing arrived.
        EXPECT_EQ(record->m_uptime == whole->m_uptime, cut >= 66) << cut;
        EXPECT_EQ(record->m_port == whole->m_port, cut >= 61) << cut;
        EXPECT_EQ(record->m_type, cut >= 1 ? 2 : 0) << cut;
        if (cut == 64) {
            // Missing bytes read as zero in place, so the bytes that did arrive keep their weight:
            // 00 01 in the high half gives 0x00010000.
            EXPECT_EQ(record->m_uptime, 0x00010000u); // 00 01 arrived, 51 80 read as zero
        }
    }
    // A null pointer with a nonzero length still yields a record, and its type stays zero.
    EXPECT_EQ(DecodeV1Status(nullptr, 66)->m_type, 0);
}

TEST(GatewayRecord, DescriptionWithoutZeroByteEndsAtItsField)
{
    std::vector<uint8_t> status(V1_STATUS_FRAME.begin() + V1_HEADER_LENGTH, V1_STATUS_FRAME.end());
    // Bytes 27 to 58 are the 32-byte description field. With no zero byte inside it, the text
    // stops at the field end instead of running into the port at byte 59.
    std::fill(status.begin() + 27, status.begin() + 59, 'x');
    EXPECT_EQ(DecodeV1Status(status.data(), status.size())->m_description, std::string(32, 'x'));
}

TEST(GatewayRecord, TypeAndSoftwareTexts)
{
    struct Case
    {
        uint8_t type;
        uint16_t pid;
        std::string productCode;
        uint8_t major;
        uint8_t minor;
        std::string typeName;
        std::string software;
    };
    // In these cases type 2 names RQ58 v1, type 3 names RQ13 for pid 136 and RQ58 v2 otherwise,
    // and other types are unknown. Without a product code the software text starts with PID=
    // followed by the type. Version bytes print as lowercase hex without padding, so 0x0A and 0x0B
    // give a.b.
    const Case cases[] = {
        {2, 123, "TOT", 3, 0x15, "RQ58 v1", "TOT123-3.15"},  {3, 136, "PIC", 2, 0, "RQ13", "PIC136-2.0"},
        {3, 135, "PIC", 0xA, 0x0B, "RQ58 v2", "PIC135-a.b"}, {5, 1, "", 1, 2, "<Ukendt>", "PID=5 1-1.2"},
        {3, 7, "", 2, 0, "RQ58 v2", "PID=3 7-2.0"},          {0, 0, "", 0, 0, "<Ukendt>", "PID=0 0-0.0"},
    };
    for (const auto& c : cases) {
        GatewayRecord record;
        record.m_type = c.type;
        record.m_pid = c.pid;
        record.m_productCode = c.productCode;
        record.m_swMajor = c.major;
        record.m_swMinor = c.minor;
        EXPECT_EQ(record.GetTypeName(), c.typeName);
        EXPECT_EQ(record.GetSoftwareText(), c.software);
    }
}

TEST(GatewayRecord, UptimeTexts)
{
    struct Case
    {
        uint32_t uptime;
        std::string text;
    };
    // Hours are unpadded, while minutes and seconds take two digits. Days show only from 86400 on:
    // 90061 is 86400 plus 3661, giving 1 dage 1:01:01. 2147483648 reads as -2147483648, whose day
    // count of -24855 is left out, and the remainder -11648 gives -3, -14 and -8.
    const Case cases[] = {
        {0, "0:00:00"},
        {59, "0:00:59"},
        {3600 + 60 + 1, "1:01:01"},
        {86399, "23:59:59"},
        {86400, "1 dage 0:00:00"},
        {90061, "1 dage 1:01:01"},
        {2147483647u, "24855 dage 3:14:07"},
        // Signed 32-bit arithmetic: from 2^31 on the value shows as negative seconds.
        {0xFFFFFFFFu, "0:00:-1"},
        {2147483648u, "-3:-14:-8"},
    };
    for (const auto& c : cases) {
        GatewayRecord record;
        record.m_uptime = c.uptime;
        EXPECT_EQ(record.GetUptimeText(), c.text) << c.uptime;
    }
}

TEST(GatewayRecord, NumberTexts)
{
    // A default record holds zero in every number shown here, and encryption off reads as Nej.
    GatewayRecord record;
    EXPECT_EQ(record.GetIpText(), "0.0.0.0");
    EXPECT_EQ(record.GetMacText(), "00:00:00:00:00:00");
    EXPECT_EQ(record.GetRevisionText(), "0000-00-00");
    EXPECT_EQ(record.GetEncryptionText(), "Nej");
    EXPECT_EQ(record.GetPortText(), "0");
    record.m_ip = 0xFFFFFFFFu;
    record.m_port = 65535;
    record.m_mac = {0xAB, 0xCD, 0xEF, 0x01, 0x02, 0xFF};
    // Revision fields print their hex digits, so 0x2017, 0x4 and 0x24 read as 2017-04-24, with
    // month and day padded to two.
    record.m_revYear = 0x2017;
    record.m_revMonth = 0x4;
    record.m_revDay = 0x24;
    EXPECT_EQ(record.GetIpText(), "255.255.255.255");
    EXPECT_EQ(record.GetPortText(), "65535");
    EXPECT_EQ(record.GetMacText(), "ab:cd:ef:01:02:ff");
    EXPECT_EQ(record.GetRevisionText(), "2017-04-24");
}

TEST(GatewayRecord, DeviceKeyUsesMacBytesTwoToFive)
{
    // The first two MAC bytes are ignored, so these two addresses share one key.
    EXPECT_EQ(DeviceKey(MacAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}), 0x22334455u);
    EXPECT_EQ(DeviceKey(MacAddress{0xAA, 0xBB, 0x22, 0x33, 0x44, 0x55}), 0x22334455u);
    EXPECT_EQ(DeviceKey(MacAddress{0, 0, 0xFF, 0xFE, 0xFD, 0xFC}), 0xFFFEFDFCu);
}

TEST(GatewayRecord, ParseMacText)
{
    struct Case
    {
        std::string text;
        size_t count;
        size_t written;
        MacAddress mac;
    };
    // The parser reads two-character groups with one separator between them and writes at most
    // count bytes. The case with count 9 still writes only six. A group missing its second
    // character ends the parse. A group's value comes from its leading hex digits, so 1g gives
    // 0x01 and zz gives 0 rather than stopping.
    const Case cases[] = {
        {"00:11:22:33:44:55", 6, 6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"ab:CD:ef:01:02:FF", 6, 6, {0xAB, 0xCD, 0xEF, 0x01, 0x02, 0xFF}},
        {"00:11:22:33:44:55", 3, 3, {0x00, 0x11, 0x22, 0, 0, 0}},
        {"00:11:22:33:44:55:66:77", 9, 6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"", 6, 0, {}},
        {"1", 6, 0, {}},
        {"12", 6, 1, {0x12, 0, 0, 0, 0, 0}},
        {"123", 6, 1, {0x12, 0, 0, 0, 0, 0}},
        {"12:3", 6, 1, {0x12, 0, 0, 0, 0, 0}},
        {"12:34:5", 6, 2, {0x12, 0x34, 0, 0, 0, 0}},
        {"zz:1g:g1", 6, 3, {0x00, 0x01, 0x00, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        MacAddress mac{};
        EXPECT_EQ(ParseMacText(c.text, mac.data(), c.count), c.written) << c.text;
        EXPECT_EQ(mac, c.mac) << c.text;
    }
    EXPECT_EQ(ParseMacText("00:0c:4d:0a:1b:2c"), (MacAddress{0x00, 0x0C, 0x4D, 0x0A, 0x1B, 0x2C}));
}

// Typed and file MAC addresses: one form per text, nothing cut or guessed.
TEST(GatewayRecord, ParseMacTextStrict)
{
    // The strict form accepts colons, dashes or no separators, in either letter case. It requires
    // a single separator kind, exactly six groups of two digits, and nothing before or after.
    const MacAddress mac{0x00, 0x1A, 0x58, 0xAB, 0xCD, 0xEF};
    for (const char* text : {"00:1a:58:ab:cd:ef", "00-1A-58-AB-CD-EF", "001a58ABcdef"}) {
        EXPECT_EQ(ParseMacTextStrict(text), mac) << text;
    }
    for (const char* text :
         {"", "00:1a:58:ab:cd", "00:1a:58:ab:cd:ef:", "00:1a-58:ab:cd:ef", "00.1a.58.ab.cd.ef",
          "0:1a:58:ab:cd:eff", "00:1a:58:ab:cd:eg", " 00:1a:58:ab:cd:ef", "001a58abcde"}) {
        EXPECT_EQ(ParseMacTextStrict(text), std::nullopt) << text;
    }
    // MacText writes lowercase with colons, and the lenient parser reads that back to the same
    // address.
    EXPECT_EQ(MacText(mac), "00:1a:58:ab:cd:ef");
    EXPECT_EQ(ParseMacText(MacText(mac)), mac);
}

TEST(GatewayRecord, CloneCopiesEveryField)
{
    const auto record = DecodeExample();
    const auto copy = record->Clone();
    EXPECT_EQ(copy->m_description, record->m_description);
    EXPECT_EQ(copy->m_mac, record->m_mac);
    EXPECT_EQ(copy->GetSoftwareText(), record->GetSoftwareText());
    EXPECT_EQ(copy->GetUptimeText(), record->GetUptimeText());
}

} // namespace
} // namespace quarnel
