#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Header codec of the v2 frame: F3 F5, address mode, address length, address, command and
// payload length (both big-endian). Procedural with integer results; a station's own address is
// handed to the calls that need it, so the same code serves any station of the protocol.

namespace quarnel {

// Every frame of either generation starts with FRAME_MAGIC; the byte after it tells which
// generation it is. The v1 layout is device/V1Messages.h's, the v2 header this codec's.
inline constexpr uint8_t FRAME_MAGIC = 0xF3;
inline constexpr uint8_t FRAME_MAGIC_V1 = 0xF4;
inline constexpr uint8_t FRAME_MAGIC_V2 = 0xF5;

enum class FrameGeneration
{
    None, // the bytes start no frame
    V1,
    V2,
};

// The generation of the frame that starts at `data`; reads at most its first two bytes.
inline FrameGeneration FrameGenerationOf(const uint8_t* data, size_t length)
{
    if (data == nullptr || length < 2 || data[0] != FRAME_MAGIC) {
        return FrameGeneration::None;
    }
    if (data[1] == FRAME_MAGIC_V1) {
        return FrameGeneration::V1;
    }
    return data[1] == FRAME_MAGIC_V2 ? FrameGeneration::V2 : FrameGeneration::None;
}

// Address modes (byte 2 of a frame).
inline constexpr int ADDR_NONE = 0;
inline constexpr int ADDR_NODE = 1;
inline constexpr int ADDR_MAC = 2;

// Classification of a received header against the station's own address (FrameAddress::match).
inline constexpr int MATCH_NONE = 0;
inline constexpr int MATCH_OWN = 1;
inline constexpr int MATCH_BROADCAST = 2;
inline constexpr int MATCH_OTHER = 3;
inline constexpr int MATCH_FOREIGN = -1;

// Builder results: a positive value is the number of bytes written.
inline constexpr int FRAME_ERR_ARGUMENT = -1;
inline constexpr int FRAME_ERR_SPACE = -2;
inline constexpr int FRAME_ERR_SLOT = -3;
inline constexpr int FRAME_ERR_RANDOM = -4; // the secure random source gave no nonce

inline constexpr size_t FRAME_MAC_SIZE = 6;
// The MAC address every station takes as addressed to it.
inline constexpr std::array<uint8_t, FRAME_MAC_SIZE> FRAME_BROADCAST_MAC{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr size_t FRAME_HEADER_MAX = 16;

struct FrameAddress
{
    int match = MATCH_NONE;
    int mode = ADDR_NONE;
    uint8_t length = 0; // the address length byte as received
    // Mode 1: destination group, destination node, source group, source node (host order).
    // Mode 2: the MAC address in wire order. Both forms share storage.
    union {
        uint16_t node[4];
        uint8_t mac[FRAME_MAC_SIZE];
    };
    FrameAddress() : node{0, 0, 0, 0} {}
};

// A station's own address. ownNode/ownGroup 0 = none; without an own MAC (ownMacSet false) no
// mode-2 frame is its own. The configuration tool's (the default): no node or group, and the
// broadcast MAC as its own.
struct FrameStation
{
    uint16_t ownNode = 0;
    uint16_t ownGroup = 0;
    bool ownMacSet = true;
    std::array<uint8_t, FRAME_MAC_SIZE> ownMac = FRAME_BROADCAST_MAC;
};

// A mode-2 address for the given MAC (six bytes, wire order); nullptr gives the broadcast address.
FrameAddress FrameMacAddress(const uint8_t* mac);

// 8, 16 or 14 for modes 0, 1, 2; 0 for any other mode.
int FrameHeaderLength(const FrameAddress& address);

// Writes the header at the start of buffer and returns its length (0, nothing written, for an
// unknown mode). Bytes 2-3 are the constants of the mode. The caller guarantees the room
// (FRAME_HEADER_MAX bytes always suffice).
int FrameWriteHeader(uint8_t* buffer, const FrameAddress& address, uint16_t command, uint16_t length);

// Header + data. Returns the total length, FRAME_ERR_ARGUMENT (buffer missing, or data missing
// with a non-zero length) or FRAME_ERR_SPACE (capacity too small, or the data longer than a
// 16-bit payload length can describe). Nothing is written on error.
int FrameBuildPlain(uint8_t* buffer, size_t capacity, const FrameAddress& address, uint16_t command,
                    const uint8_t* data, size_t length);

// Reads mode, address length and address of a received frame (starting at its magic) and
// classifies it against `station`. Only the `available` bytes from frame on are read; bytes past
// them read as zero, as in a cleared receive buffer. A missing frame leaves the address cleared
// and unclassified.
void FrameParseHeader(const uint8_t* frame, size_t available, const FrameStation& station, FrameAddress& address);

// The address an answer from `station` to a frame received with `received` carries.
void FrameReplyAddress(const FrameAddress& received, const FrameStation& station, FrameAddress& reply);

} // namespace quarnel
