// Header parsing of arbitrary datagrams: never reads past the bytes given, and every header it
// classifies survives a write and a second parse unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "protocol/FrameCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quarnel;
    // The first byte picks the own-address setting: the tool's, a gateway's, or a node's.
    static const uint8_t gatewayMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
    const uint8_t setting = size > 0 ? data[0] : 0;
    switch (setting % 3) {
    case 0:
        FrameSetOwnAddress(0, 0, FRAME_BROADCAST_MAC.data());
        break;
    case 1:
        FrameSetOwnAddress(0, 0, gatewayMac);
        break;
    default:
        FrameSetOwnAddress(5, 9, nullptr);
        break;
    }
    const uint8_t* frame = size > 0 ? data + 1 : data;
    const size_t length = size > 0 ? size - 1 : 0;

    // An exactly sized copy: any read past its end is reported.
    std::vector<uint8_t> exact(frame, frame + length);
    FrameAddress address;
    FrameParseHeader(exact.data(), exact.size(), address);

    FrameAddress reply;
    FrameReplyAddress(address, reply);

    if (address.match != MATCH_NONE) {
        uint8_t header[FRAME_HEADER_MAX];
        const int written = FrameWriteHeader(header, address, 0x1130, 0);
        if (written != FrameHeaderLength(address) || written == 0) {
            std::abort();
        }
        FrameAddress again;
        FrameParseHeader(header, static_cast<size_t>(written), again);
        if (again.match != address.match || again.mode != address.mode ||
            (address.mode == ADDR_MAC && std::memcmp(again.mac, address.mac, FRAME_MAC_SIZE) != 0) ||
            (address.mode == ADDR_NODE && std::memcmp(again.node, address.node, sizeof address.node) != 0)) {
            std::abort();
        }
    }

    uint8_t buffer[64];
    const int built = FrameBuildPlain(buffer, sizeof buffer, address, 0x1130, exact.data(), exact.size());
    if (built != FRAME_ERR_SPACE && built != FrameHeaderLength(address) + static_cast<int>(exact.size())) {
        std::abort();
    }
    return 0;
}
