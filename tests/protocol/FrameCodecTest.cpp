/*
 * Tests the frame header codec: header lengths and bytes for each address mode, plain frames built
 * with argument and capacity checks, header parsing that classifies the destination against a
 * FrameStation, and the address chosen for a reply. In the expected bytes, a header is two fixed
 * bytes, a mode byte, an address-length byte and the address, followed by the command and the
 * payload length, each 16 bits big-endian. Node round trips write a header with FrameWriteHeader
 * and parse it back. Parse always reads from an exactly sized heap copy, so the sanitizer flags
 * any read beyond the given bytes.
 */
#include "protocol/FrameCodec.h"

#include "VectorFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace quarnel {
namespace {

using test::Hex;
using test::ToHex;

// In node mode the record holds the destination group and node, then the source group and node:
// four 16-bit values, 8 address bytes.
FrameAddress NodeAddress(uint16_t dstGroup, uint16_t dstNode, uint16_t srcGroup, uint16_t srcNode)
{
    FrameAddress address;
    address.mode = ADDR_NODE;
    address.length = 8;
    address.node[0] = dstGroup;
    address.node[1] = dstNode;
    address.node[2] = srcGroup;
    address.node[3] = srcNode;
    return address;
}

// Only the mode is set. Every other field keeps the FrameAddress defaults.
FrameAddress ModeAddress(int mode)
{
    FrameAddress address;
    address.mode = mode;
    return address;
}

// A station with node and group, and an own MAC address unless `mac` is null.
FrameStation Station(uint16_t node, uint16_t group, const uint8_t* mac)
{
    // The third member records whether a MAC was given. ownMac stays zeroed when none is.
    FrameStation station{node, group, mac != nullptr, {}};
    if (mac != nullptr) {
        std::memcpy(station.ownMac.data(), mac, FRAME_MAC_SIZE);
    }
    return station;
}

// Parses from an exactly sized heap copy, so that any read past the bytes trips the sanitizer.
// Without a station, as the configuration tool.
FrameAddress Parse(const std::vector<uint8_t>& bytes, const FrameStation& station = {})
{
    const std::vector<uint8_t> exact(bytes);
    FrameAddress address;
    // An empty vector's data() is not required to be null, so null is passed explicitly to
    // exercise the parser's null input.
    FrameParseHeader(exact.empty() ? nullptr : exact.data(), exact.size(), station, address);
    return address;
}

class FrameCodec : public ::testing::Test
{};

TEST_F(FrameCodec, HeaderLengthByMode)
{
    const struct
    {
        int mode;
        int length;
    } cases[] = {{ADDR_NONE, 8}, {ADDR_NODE, 16}, {ADDR_MAC, 14}, {3, 0}, {-1, 0}, {255, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FrameHeaderLength(ModeAddress(c.mode)), c.length) << "mode " << c.mode;
    }
}

TEST_F(FrameCodec, WriteHeaderForEachMode)
{
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
    FrameAddress macAddress = FrameMacAddress(mac);
    macAddress.length = 9; // the record's length byte is not copied: the mode decides
    // In each expected string the command 0x1130 and the payload length 0xABCD come last, after
    // the address. Node mode writes address length 8 and its four values big-endian, and MAC mode
    // writes 6.
    const struct
    {
        FrameAddress address;
        const char* bytes;
    } cases[] = {
        {ModeAddress(ADDR_NONE), "f3f500001130abcd"},
        {NodeAddress(0x1234, 0x0005, 0xFFFE, 0x0100), "f3f5010812340005fffe01001130abcd"},
        {macAddress, "f3f502060011223344aa1130abcd"},
    };
    for (const auto& c : cases) {
        uint8_t buffer[32];
        // Prefilling with 0xEE lets the test see that the byte right after the returned length was
        // not touched.
        std::memset(buffer, 0xEE, sizeof buffer);
        const int length = FrameWriteHeader(buffer, c.address, 0x1130, 0xABCD);
        EXPECT_EQ(ToHex(buffer, static_cast<size_t>(length)), c.bytes);
        EXPECT_EQ(buffer[length], 0xEE) << "wrote past the header";
    }

    uint8_t buffer[4] = {1, 2, 3, 4};
    // An unknown mode writes nothing and returns 0, so the buffer keeps its bytes.
    EXPECT_EQ(FrameWriteHeader(buffer, ModeAddress(3), 0x1130, 1), 0);
    EXPECT_EQ(ToHex(buffer, 4), "01020304");
}

TEST_F(FrameCodec, BuildPlainStatusRequest)
{
    const uint8_t request = 0x01;
    uint8_t buffer[1500];
    // FrameMacAddress(nullptr) gives the all-ones broadcast MAC. 15 = 14-byte header + 1 request
    // byte.
    const int length = FrameBuildPlain(buffer, sizeof buffer, FrameMacAddress(nullptr), 0x1130, &request, 1);
    ASSERT_EQ(length, 15);
    EXPECT_EQ(ToHex(buffer, 15), "f3f50206ffffffffffff1130000101");
}

TEST_F(FrameCodec, BuildPlainArgumentsAndCapacity)
{
    const FrameAddress address = FrameMacAddress(nullptr);
    const uint8_t data[4] = {1, 2, 3, 4};
    uint8_t buffer[32];
    std::memset(buffer, 0xEE, sizeof buffer);

    // Null data is accepted with length 0 and gives a bare 14-byte header with payload length 0.
    // With length 1 it is refused.
    EXPECT_EQ(FrameBuildPlain(buffer, sizeof buffer, address, 0x1130, nullptr, 0), 14);
    EXPECT_EQ(ToHex(buffer + 10, 4), "11300000");
    EXPECT_EQ(FrameBuildPlain(buffer, sizeof buffer, address, 0x1130, nullptr, 1), FRAME_ERR_ARGUMENT);
    EXPECT_EQ(FrameBuildPlain(nullptr, sizeof buffer, address, 0x1130, data, 4), FRAME_ERR_ARGUMENT);

    std::memset(buffer, 0xEE, sizeof buffer);
    // 14 + 4 = 18 bytes are needed, so 17 fails before anything is written, and 18 just fits.
    EXPECT_EQ(FrameBuildPlain(buffer, 17, address, 0x1130, data, 4), FRAME_ERR_SPACE);
    EXPECT_EQ(buffer[0], 0xEE) << "nothing may be written on error";
    EXPECT_EQ(FrameBuildPlain(buffer, 18, address, 0x1130, data, 4), 18);
    EXPECT_EQ(ToHex(buffer, 18), "f3f50206ffffffffffff1130000401020304");
}

TEST_F(FrameCodec, BuildPlainLengthsThatWouldWrapSixteenBits)
{
    // 65530 + 14 wraps to 8 in 16-bit arithmetic, which would pass a 1500-byte capacity.
    std::vector<uint8_t> data(70000, 0x5A);
    std::vector<uint8_t> buffer(1500, 0xEE);
    const FrameAddress address = FrameMacAddress(nullptr);
    // 65530 + 14 = 65544, which is 8 after wrapping to 16 bits.
    EXPECT_EQ(FrameBuildPlain(buffer.data(), buffer.size(), address, 1, data.data(), 65530), FRAME_ERR_SPACE);
    EXPECT_EQ(buffer[0], 0xEE);
    // A payload longer than the 16-bit length field cannot be framed, however large the buffer.
    std::vector<uint8_t> big(80000);
    // 65535 is the largest payload the length field holds, giving 14 + 65535 = 65549 bytes; 65536
    // is refused even though 80000 bytes would hold it.
    EXPECT_EQ(FrameBuildPlain(big.data(), big.size(), address, 1, data.data(), 65536), FRAME_ERR_SPACE);
    EXPECT_EQ(FrameBuildPlain(big.data(), big.size(), address, 1, data.data(), 65535), 14 + 65535);
}

TEST_F(FrameCodec, BuildPlainUnknownModeCopiesDataOnly)
{
    const uint8_t data[3] = {7, 8, 9};
    uint8_t buffer[8] = {};
    // With no header the frame is just the three data bytes, and the fourth byte of the buffer
    // stays zero.
    EXPECT_EQ(FrameBuildPlain(buffer, sizeof buffer, ModeAddress(5), 0x1130, data, 3), 3);
    EXPECT_EQ(ToHex(buffer, 4), "07080900");
    // A capacity of 2 cannot hold three data bytes, even without a header.
    EXPECT_EQ(FrameBuildPlain(buffer, 2, ModeAddress(5), 0x1130, data, 3), FRAME_ERR_SPACE);
}

TEST_F(FrameCodec, ClassifyNodeAddresses)
{
    // Station node 5 in group 9, with no MAC.
    const FrameStation node = Station(5, 9, nullptr);
    // A matching node number counts as own even in another group, as (3, 5) shows. Node 0 in the
    // own group is broadcast, another node of the own group is other, and any other node in a
    // foreign group is foreign, (0, 0) included.
    const struct
    {
        uint16_t group, node;
        int match;
    } cases[] = {{9, 5, MATCH_OWN},     {9, 0, MATCH_BROADCAST}, {9, 7, MATCH_OTHER},
                 {3, 7, MATCH_FOREIGN}, {3, 5, MATCH_OWN},       {0, 0, MATCH_FOREIGN}};
    for (const auto& c : cases) {
        uint8_t frame[16];
        // The source (0x0102, 0x0304) must come back unchanged whatever the classification.
        FrameWriteHeader(frame, NodeAddress(c.group, c.node, 0x0102, 0x0304), 0x1130, 0);
        const FrameAddress parsed = Parse(std::vector<uint8_t>(frame, frame + 16), node);
        EXPECT_EQ(parsed.match, c.match) << "destination (" << c.group << ", " << c.node << ")";
        EXPECT_EQ(parsed.mode, ADDR_NODE);
        EXPECT_EQ(parsed.node[0], c.group);
        EXPECT_EQ(parsed.node[1], c.node);
        EXPECT_EQ(parsed.node[2], 0x0102);
        EXPECT_EQ(parsed.node[3], 0x0304);
    }

    // Without own node and group nothing is ours.
    EXPECT_EQ(Parse(Hex("f3f501080000000000000000"), Station(0, 0, nullptr)).match, MATCH_FOREIGN);
}

TEST_F(FrameCodec, ClassifyMacAddresses)
{
    // Both headers are 14 bytes with command 0x1130 and payload length 0. They differ only in the
    // destination MAC.
    const std::vector<uint8_t> broadcast = Hex("f3f50206ffffffffffff11300000");
    const std::vector<uint8_t> gateway = Hex("f3f502060011223344aa11300000");

    // The tool's setting: the broadcast address is its own.
    EXPECT_EQ(Parse(broadcast).match, MATCH_OWN);
    EXPECT_EQ(Parse(gateway).match, MATCH_OTHER);
    // The destination MAC is copied into the record even when the frame is not for this station.
    EXPECT_EQ(ToHex(Parse(gateway).mac, 6), "0011223344aa");

    const uint8_t own[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
    const FrameStation gatewayStation = Station(0, 0, own);
    // A station with its own MAC treats the broadcast MAC as broadcast and only its exact MAC as
    // own. A last byte of 0xAB instead of 0xAA already makes it other.
    EXPECT_EQ(Parse(broadcast, gatewayStation).match, MATCH_BROADCAST);
    EXPECT_EQ(Parse(gateway, gatewayStation).match, MATCH_OWN);
    EXPECT_EQ(Parse(Hex("f3f502060011223344ab11300000"), gatewayStation).match, MATCH_OTHER);

    // Unlike the default station that Parse uses, a station built with no MAC reports the
    // broadcast MAC as broadcast. With no MAC of its own, no MAC address can be own.
    const FrameStation noMac = Station(0, 0, nullptr);
    EXPECT_EQ(Parse(gateway, noMac).match, MATCH_OTHER);
    EXPECT_EQ(Parse(broadcast, noMac).match, MATCH_BROADCAST);
}

TEST_F(FrameCodec, UnclassifiedHeaders)
{
    // Mode and length are reported even when a header is not classified. Mode 0 with length 0 is
    // own. Node and MAC modes with address lengths 7 and 5, below their 8 and 6, stay
    // unclassified, and so do modes 3 and 255.
    const struct
    {
        const char* bytes;
        int mode;
        int length;
        int match;
    } cases[] = {
        {"f3f500001130", ADDR_NONE, 0, MATCH_OWN},
        {"f3f501070000000500000000", ADDR_NODE, 7, MATCH_NONE},
        {"f3f50205ffffffffff", ADDR_MAC, 5, MATCH_NONE},
        {"f3f50306ffffffffffff", 3, 6, MATCH_NONE},
        {"f3f5ff00", 255, 0, MATCH_NONE},
    };
    for (const auto& c : cases) {
        const FrameAddress parsed = Parse(Hex(c.bytes));
        EXPECT_EQ(parsed.mode, c.mode) << c.bytes;
        EXPECT_EQ(parsed.length, c.length) << c.bytes;
        EXPECT_EQ(parsed.match, c.match) << c.bytes;
    }
}

TEST_F(FrameCodec, ParseReadsOnlyTheBytesThatArrived)
{
    // A mode-2 length byte of 6 or more means six address bytes, no more.
    FrameAddress parsed = Parse(Hex("f3f502200011223344aa"));
    EXPECT_EQ(parsed.match, MATCH_OTHER);
    // The length byte 0x20 is kept as received, though only six address bytes were read.
    EXPECT_EQ(parsed.length, 0x20);
    EXPECT_EQ(ToHex(parsed.mac, 6), "0011223344aa");

    // A frame cut short reads its missing bytes as zero, like a cleared receive buffer.
    parsed = Parse(Hex("f3f50206aabb"));
    EXPECT_EQ(ToHex(parsed.mac, 6), "aabb00000000");
    EXPECT_EQ(parsed.match, MATCH_OTHER);
    // With only three bytes the mode is known but the address-length byte is missing, so nothing
    // matches.
    parsed = Parse(Hex("f3f501"));
    EXPECT_EQ(parsed.mode, ADDR_NODE);
    EXPECT_EQ(parsed.match, MATCH_NONE);
    EXPECT_EQ(Parse({}).match, MATCH_NONE);
    FrameAddress untouched = FrameMacAddress(nullptr);
    // Null data resets the record, although it held a MAC address before. The given size of 100 is
    // not read.
    FrameParseHeader(nullptr, 100, FrameStation{}, untouched);
    EXPECT_EQ(untouched.match, MATCH_NONE);
    EXPECT_EQ(untouched.mode, ADDR_NONE);
}

TEST_F(FrameCodec, ReplyAddress)
{
    const uint8_t own[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
    // Station node 5 in group 9, with its own MAC 02:00:00:00:00:07.
    const FrameStation station = Station(5, 9, own);

    FrameAddress reply;
    // The reply's destination is the received source (3, 7), and its source is (9, 5), the
    // station's group and node.
    FrameReplyAddress(NodeAddress(9, 5, 3, 7), station, reply);
    EXPECT_EQ(reply.mode, ADDR_NODE);
    EXPECT_EQ(reply.length, 8);
    EXPECT_EQ(reply.node[0], 3);
    EXPECT_EQ(reply.node[1], 7);
    EXPECT_EQ(reply.node[2], 9);
    EXPECT_EQ(reply.node[3], 5);

    // A reply to a MAC frame, here a broadcast, carries the station's own MAC with length 6, not
    // the received destination.
    FrameReplyAddress(FrameMacAddress(nullptr), station, reply);
    EXPECT_EQ(reply.mode, ADDR_MAC);
    EXPECT_EQ(reply.length, 6);
    EXPECT_EQ(ToHex(reply.mac, 6), "020000000007");

    // In place: the received record may be the reply record.
    FrameAddress same = NodeAddress(9, 5, 3, 7);
    FrameReplyAddress(same, station, same);
    EXPECT_EQ(same.node[0], 3);
    EXPECT_EQ(same.node[1], 7);

    // Mode 0 stays mode 0. Its header is the 8 bytes of the leading pair, mode 0, address length
    // 0, command 0x1010 and payload length 0.
    FrameReplyAddress(ModeAddress(ADDR_NONE), station, reply);
    EXPECT_EQ(reply.mode, ADDR_NONE);
    uint8_t header[16];
    EXPECT_EQ(FrameWriteHeader(header, reply, 0x1010, 0), 8);
    EXPECT_EQ(ToHex(header, 8), "f3f5000010100000");
}

} // namespace
} // namespace quarnel
