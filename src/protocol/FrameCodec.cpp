/*
 * Encodes and decodes the header of v2 frames: two magic bytes, an address-mode byte, an
 * address-length byte, the address for that mode, then a big-endian command and payload length.
 * FrameHeaderLength fixes the header size per mode. FrameWriteHeader and FrameBuildPlain write
 * outgoing frames with it. FrameParseHeader reads a received header into a FrameAddress and
 * classifies it against a FrameStation. FrameReplyAddress turns that FrameAddress into the address
 * of the answer.
 */
#include "protocol/FrameCodec.h"

#include <cstring>

namespace quarnel {
namespace {

// Most significant byte first, as the wire order requires.
void PutBig16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

} // namespace

FrameAddress FrameMacAddress(const uint8_t* mac)
{
    FrameAddress address;
    address.mode = ADDR_MAC;
    address.length = FRAME_MAC_SIZE;
    // A null mac gives the broadcast address.
    std::memcpy(address.mac, mac ? mac : FRAME_BROADCAST_MAC.data(), FRAME_MAC_SIZE);
    return address;
}

int FrameHeaderLength(const FrameAddress& address)
{
    switch (address.mode) {
    case ADDR_NONE:
        // Four leading bytes plus the address (0, 8 or 6 bytes) plus four bytes of command and
        // length.
        return 8;
    case ADDR_NODE:
        return 16;
    case ADDR_MAC:
        return 14;
    default:
        return 0;
    }
}

int FrameWriteHeader(uint8_t* buffer, const FrameAddress& address, uint16_t command, uint16_t length)
{
    const int headerLength = FrameHeaderLength(address);
    if (headerLength == 0) {
        return 0;
    }
    buffer[0] = FRAME_MAGIC;
    buffer[1] = FRAME_MAGIC_V2;
    // The address, or for mode 0 the command directly, follows magic, mode and length bytes.
    uint8_t* p = buffer + 4;
    switch (address.mode) {
    case ADDR_NONE:
        buffer[2] = 0x00;
        buffer[3] = 0x00;
        break;
    case ADDR_NODE:
        buffer[2] = 0x01;
        buffer[3] = 0x08;
        // Each of the four node words is written big-endian, node[0] first.
        for (uint16_t word : address.node) {
            PutBig16(p, word);
            p += 2;
        }
        break;
    default: // ADDR_MAC
        buffer[2] = 0x02;
        buffer[3] = 0x06;
        std::memcpy(p, address.mac, FRAME_MAC_SIZE);
        p += FRAME_MAC_SIZE;
        break;
    }
    PutBig16(p, command);
    PutBig16(p + 2, length);
    return headerLength;
}

int FrameBuildPlain(uint8_t* buffer, size_t capacity, const FrameAddress& address, uint16_t command,
                    const uint8_t* data, size_t length)
{
    if (buffer == nullptr || (data == nullptr && length != 0)) {
        return FRAME_ERR_ARGUMENT;
    }
    // Full-width arithmetic: a data length near 65535 must not wrap the sum below the capacity.
    const size_t headerLength = static_cast<size_t>(FrameHeaderLength(address));
    if (length > UINT16_MAX || capacity < headerLength + length) {
        return FRAME_ERR_SPACE;
    }
    FrameWriteHeader(buffer, address, command, static_cast<uint16_t>(length));
    if (length != 0) {
        // memmove rather than memcpy, so data that already overlaps the buffer is still copied
        // correctly.
        std::memmove(buffer + headerLength, data, length);
    }
    // E.g. a MAC-mode frame with 10 data bytes returns 14 + 10 = 24.
    return static_cast<int>(headerLength + length);
}

void FrameParseHeader(const uint8_t* frame, size_t available, const FrameStation& station, FrameAddress& address)
{
    address = FrameAddress();
    if (frame == nullptr) {
        return;
    }
    // Room for magic, mode, length byte and the longest address; the rest stays zero.
    uint8_t head[12] = {};
    // At most 12 bytes are copied into a zeroed array. With available 5, bytes 5 to 11 read as
    // zero and nothing past the frame is touched.
    std::memcpy(head, frame, available < sizeof head ? available : sizeof head);

    address.mode = head[2];
    address.length = head[3];
    switch (address.mode) {
    case ADDR_NONE:
        address.match = MATCH_OWN;
        break;
    case ADDR_NODE:
        // A node address shorter than 8 bytes leaves the node words zero and the match MATCH_NONE.
        if (address.length < 8) {
            break;
        }
        for (int i = 0; i < 4; ++i) {
            address.node[i] = static_cast<uint16_t>(head[4 + 2 * i] << 8 | head[5 + 2 * i]);
        }
        // The destination node is tested before the group. A matching destination group with node
        // 0 is a group broadcast; any other node there is MATCH_OTHER. With the default station
        // (node and group 0), every node-mode frame is foreign.
        if (station.ownNode != 0 && address.node[1] == station.ownNode) {
            address.match = MATCH_OWN;
        } else if (station.ownGroup != 0 && address.node[0] == station.ownGroup) {
            address.match = address.node[1] != 0 ? MATCH_OTHER : MATCH_BROADCAST;
        } else {
            address.match = MATCH_FOREIGN;
        }
        break;
    case ADDR_MAC:
        // A MAC address shorter than 6 bytes leaves the match MATCH_NONE.
        if (address.length < 6) {
            break;
        }
        std::memcpy(address.mac, head + 4, FRAME_MAC_SIZE);
        // Own MAC first: with the tool's setting a broadcast frame is its own.
        if (station.ownMacSet && std::memcmp(address.mac, station.ownMac.data(), FRAME_MAC_SIZE) == 0) {
            address.match = MATCH_OWN;
        } else if (std::memcmp(address.mac, FRAME_BROADCAST_MAC.data(), FRAME_MAC_SIZE) == 0) {
            address.match = MATCH_BROADCAST;
        } else {
            address.match = MATCH_OTHER;
        }
        break;
    // Unknown mode: mode and length keep the received bytes and the match stays MATCH_NONE.
    default:
        break;
    }
}

void FrameReplyAddress(const FrameAddress& received, const FrameStation& station, FrameAddress& reply)
{
    // The copy is taken first because reply is cleared next; were both the same record, the source
    // words would already read as zero.
    const FrameAddress from = received; // received and reply may be the same record
    reply = FrameAddress();
    reply.mode = from.mode;
    reply.length = from.length;
    // The received source group and node become the destination; the station's own group and node
    // become the source.
    if (from.mode == ADDR_NODE) {
        reply.node[0] = from.node[2];
        reply.node[1] = from.node[3];
        reply.node[2] = station.ownGroup;
        reply.node[3] = station.ownNode;
    } else if (from.mode == ADDR_MAC && station.ownMacSet) {
        std::memcpy(reply.mac, station.ownMac.data(), FRAME_MAC_SIZE);
    }
}

} // namespace quarnel
