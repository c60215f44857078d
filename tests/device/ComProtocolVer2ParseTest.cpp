/*
 * Checks how ComProtocolVer2 decodes received v2 frames into a header and, for status replies, a
 * GatewayRecordV2. Each test feeds bytes through the fixture's Parse, which stores the last header
 * in lastHeader and appends any decoded record to records, so tests clear records before a new
 * parse. A frame here starts at the mode byte. The 12-byte header is mode, address length, six
 * address bytes, a big-endian command and a big-endian payload length. Input that stops early is
 * read as zero-filled rather than refused, and the consumed count is held to the bytes handed in.
 */
#include "ComProtocolVer2Fixture.h"
#include "device/ParameterElements.h"
#include "support/WorkedExamples.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

using test::Bytes;
using test::ComProtocolVer2Test;
using test::V2_STATUS_FRAME;

TEST_F(ComProtocolVer2Test, DecodesTheStatusReplyExample)
{
    const std::vector<uint8_t> frame(V2_STATUS_FRAME.begin(), V2_STATUS_FRAME.end());
    // 310 is the 12-byte header plus the 298-byte payload checked below.
    EXPECT_EQ(Parse(frame), 310u);
    const V2Header& header = lastHeader;
    EXPECT_EQ(header.mode, 2);
    EXPECT_EQ(header.addressLength, 6);
    EXPECT_EQ(header.command, V2_STATUS_REPLY);
    EXPECT_EQ(header.payloadLength, 298);
    ASSERT_EQ(records.size(), 1u);
    const GatewayRecordV2& r = *records[0];

    EXPECT_EQ(r.m_productCode, "PIC");
    EXPECT_EQ(r.m_type, 3);
    EXPECT_EQ(r.m_pid, 135);
    EXPECT_EQ(r.GetSoftwareText(), "PIC135-2.0");
    EXPECT_EQ(r.GetRevisionText(), "2017-04-24");
    EXPECT_EQ(r.m_description, "Angiv hvor enheden st\xE5r opsat");
    EXPECT_EQ(r.m_hostname, "RQ58-11336E");
    EXPECT_EQ(r.m_domain, "");
    EXPECT_EQ(r.m_regKind, REG_HOSTNAME);
    EXPECT_EQ(r.m_regText, "");
    EXPECT_EQ(r.GetMacText(), "00:1e:c0:11:33:6e");
    EXPECT_EQ(r.m_netFlags, 0);
    EXPECT_TRUE(r.UsesDhcp());
    EXPECT_TRUE(r.UsesAutoDns());
    EXPECT_EQ(r.GetStaticIpText(), "10.10.10.10");
    EXPECT_EQ(r.GetStaticNetmaskText(), "255.255.255.0");
    EXPECT_EQ(r.GetStaticGatewayText(), "10.10.10.99");
    EXPECT_EQ(r.GetIpText(), "192.168.1.107");
    EXPECT_EQ(r.GetNetmaskText(), "255.255.255.0");
    EXPECT_EQ(r.GetGatewayText(), "192.168.1.99");
    EXPECT_EQ(r.GetDns1Text(), "8.8.8.8");
    EXPECT_EQ(r.GetDns2Text(), "8.8.4.4");
    EXPECT_EQ(r.GetCurrentDns1Text(), "192.168.1.1");
    EXPECT_EQ(r.GetCurrentDns2Text(), "0.0.0.0");
    EXPECT_EQ(r.m_port, 7211);
    EXPECT_EQ(r.m_status13, 60);
    EXPECT_EQ(r.m_uptime, 304u);
    EXPECT_EQ(r.GetUptimeText(), "0:05:04");
    // m_status15 is the four payload bytes read as one big-endian number.
    EXPECT_EQ(r.m_status15, 1493972999u); // the bytes 59 0C 38 07
    EXPECT_EQ(r.m_passwordCheck, 0xA1B2C3D4u);
    EXPECT_EQ(r.m_keyCheck, 0x0F1E2D3Cu);
    EXPECT_EQ(r.GetEncryptionText(), "Ja");
    // The eight counters are held as 64-bit values.
    EXPECT_EQ(r.m_counters, (std::array<uint64_t, 8>{91, 128019, 6350, 5836222, 3, 0, 66, 0}));
    EXPECT_EQ(r.m_moduleKind, 2);
    EXPECT_EQ(r.m_moduleCode, "PIC");
    EXPECT_EQ(r.m_modulePid, 0x0135);
    EXPECT_EQ(r.m_moduleVersion, 0x0200);
    EXPECT_EQ(r.m_moduleYear, 0x2017);
    EXPECT_EQ(r.m_moduleMonth, 3);
    EXPECT_EQ(r.m_moduleDay, 6);
    EXPECT_EQ(r.m_variant, 3);
    EXPECT_EQ(r.GetTypeName(), "RQ58 v2 (med PT44)");
    EXPECT_EQ(r.m_idNumber, 0x1234);
    EXPECT_EQ(r.GetIdText(), "1234");
    EXPECT_EQ(r.m_generation, 1);
}

// The 11-byte identity block is a three-letter product code, a two-byte pid, then version and date
// bytes; the product code alone picks m_type.
TEST_F(ComProtocolVer2Test, IdentityBlockSetsTheTypeFromTheProductCode)
{
    struct Case
    {
        std::vector<uint8_t> identity;
        uint8_t type;
        uint16_t pid;
        const char* name;
    };
    // The pid bytes read as their hex digits, so 0x01 0x36 gives 136 and 0x99 0x99 gives 9999. An
    // unknown code still keeps its pid but gets type 0.
    const Case cases[] = {
        {Bytes({'P', 'i', 'c', 0x01, 0x36, 2, 0, 0x20, 0x17, 1, 1}), 3, 136, "RQ13"},
        {Bytes({'T', 'O', 'T', 0x99, 0x99, 2, 0, 0x20, 0x17, 1, 1}), 2, 9999, "RQ58 v1"},
        {Bytes({'X', 'Y', 'Z', 0x01, 0x35, 2, 0, 0x20, 0x17, 1, 1}), 0, 135, "<Ukendt>"},
    };
    for (const auto& c : cases) {
        // Header with command 0x1140 and payload length 11, the size of the identity block.
        std::vector<uint8_t> frame = Bytes({2, 6, 1, 2, 3, 4, 5, 6, 0x11, 0x40, 0, 11});
        frame.insert(frame.end(), c.identity.begin(), c.identity.end());
        frame.insert(frame.end(), {0x15, 0x02, 0x00, 0x04});
        records.clear();
        // The four bytes appended after the identity block are consumed too, so 12 + 11 + 4 = 27
        // bytes.
        EXPECT_EQ(Parse(frame), frame.size());
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->m_type, c.type);
        EXPECT_EQ(records[0]->m_pid, c.pid);
        EXPECT_EQ(records[0]->GetTypeName(), c.name);
    }
}

TEST_F(ComProtocolVer2Test, OtherCommandsYieldOnlyTheirHeader)
{
    const auto ack = Bytes({2, 6, 1, 2, 3, 4, 5, 6, 0x10, 0x10, 0, 0, 0xF3, 0xF5});
    // The payload length is 0, so only the 12 header bytes are taken; the trailing F3 F5 is left
    // in the input.
    EXPECT_EQ(Parse(ack), 12u);
    EXPECT_EQ(lastHeader.command, V2_ACK);
    EXPECT_EQ(lastHeader.mac, (MacAddress{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(records.empty());

    // Six address bytes are read whatever the mode.
    const auto modeZero = Bytes({0, 0, 9, 9, 9, 9, 9, 9, 0x11, 0x50, 0, 28});
    // The header announces 28 payload bytes that are not there, yet consumed stops at the 12
    // given, and a session reply makes no record.
    EXPECT_EQ(Parse(modeZero), 12u);
    EXPECT_EQ(lastHeader.command, V2_SESSION_REPLY);
    EXPECT_EQ(lastHeader.mac, (MacAddress{9, 9, 9, 9, 9, 9}));
}

// Every cut of the example, in an allocation of exactly the cut length: the header and identity bytes
// that did not arrive read as zero, only whole elements are decoded, and the count never passes the cut.
TEST_F(ComProtocolVer2Test, EveryCutOfTheStatusReplyDecodesWhatArrived)
{
    for (size_t cut = 0; cut <= V2_STATUS_FRAME.size(); ++cut) {
        const std::vector<uint8_t> bytes(V2_STATUS_FRAME.begin(), V2_STATUS_FRAME.begin() + cut);
        records.clear();
        const size_t consumed = Parse(bytes);
        EXPECT_EQ(consumed, cut) << cut;
        // Below 10 bytes the command has not fully arrived, so no record is made. From 10 on the
        // command is known even though the length bytes may be missing.
        if (cut < 10) {
            EXPECT_TRUE(records.empty()) << cut;
            continue;
        }
        ASSERT_EQ(records.size(), 1u) << cut;
        const GatewayRecordV2& r = *records[0];
        // The product code sits in bytes 12 to 14 right after the header, so the type appears once
        // byte 14 has arrived.
        EXPECT_EQ(r.m_type == 3, cut >= 15) << cut;
        // The identity block ends at byte 22, which holds the revision day.
        EXPECT_EQ(r.m_revDay == 0x24, cut >= 23) << cut;
        EXPECT_EQ(r.m_description.empty(), cut < 54) << cut; // 23 + 2 + 29
        EXPECT_EQ(r.m_idNumber == 0x1234, cut >= 307) << cut;
        EXPECT_EQ(r.m_variant == 3, cut >= 301) << cut;
    }
}

TEST_F(ComProtocolVer2Test, HeaderCutShortReadsAsZero)
{
    const auto cut = Bytes({2, 6, 1, 2, 3, 4, 5, 6, 0x11});
    size_t consumed = 0;
    // Nine bytes give only the command's high byte, so the command reads as 0x1100 and the missing
    // length as 0. All nine bytes still count as consumed.
    V2Header header = ParseV2Header(cut.data(), cut.size(), consumed);
    EXPECT_EQ(consumed, cut.size());
    EXPECT_EQ(header.command, 0x1100);
    EXPECT_EQ(header.payloadLength, 0);
    consumed = 0;
    // A null buffer consumes nothing whatever length is claimed.
    header = ParseV2Header(nullptr, 12, consumed);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(header.mode, 0);
}

// A frame that begins in the last bytes of a full 1500-byte datagram: its header and identity block run
// past the datagram, which must read as zero without reading past the buffer.
TEST_F(ComProtocolVer2Test, FrameAtTheEndOfAFullDatagram)
{
    for (size_t tail = 10; tail <= 40; ++tail) {
        std::vector<uint8_t> datagram(1500, 0x00);
        // The first `tail` bytes of the example are copied to the very end of the buffer, so any
        // read past the given length would leave the vector.
        std::copy(V2_STATUS_FRAME.begin(), V2_STATUS_FRAME.begin() + static_cast<std::ptrdiff_t>(tail),
                  datagram.end() - static_cast<std::ptrdiff_t>(tail));
        records.clear();
        EXPECT_EQ(Parse(protocol, datagram.data() + 1500 - tail, tail), tail);
        ASSERT_EQ(records.size(), 1u);
        // The header's address bytes have arrived for every tail here, yet the record's MAC stays
        // all zero, so the record does not take it from the header.
        EXPECT_EQ(records[0]->m_mac, MacAddress{});
    }
}

TEST_F(ComProtocolVer2Test, CopiesKeepAdapterAndSender)
{
    // The copy still sends through the fixture's recorder and names the fixture's adapter.
    ComProtocolVer2 copy = protocol;
    EXPECT_TRUE(copy.SendStatusRequest());
    EXPECT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(copy.Adapter().description, "Testkort");
    Parse(copy, V2_STATUS_FRAME.data(), V2_STATUS_FRAME.size());
    EXPECT_EQ(records.size(), 1u);
}

} // namespace
} // namespace quarnel
