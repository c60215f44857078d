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
    // The first byte picks the station: the tool, a gateway, or a node.
    const uint8_t setting = size > 0 ? data[0] : 0;
    FrameStation station;
    switch (setting % 3) {
    case 0:
        break;
    case 1:
        station.ownMac = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
        break;
    default:
        station = FrameStation{5, 9, false, {}};
        break;
    }
    const uint8_t* frame = size > 0 ? data + 1 : data;
    const size_t length = size > 0 ? size - 1 : 0;

    // An exactly sized copy: any read past its end is reported.
    std::vector<uint8_t> exact(frame, frame + length);
    FrameAddress address;
    FrameParseHeader(exact.data(), exact.size(), station, address);

    FrameAddress reply;
    FrameReplyAddress(address, station, reply);

    if (address.match != MATCH_NONE) {
        uint8_t header[FRAME_HEADER_MAX];
        const int written = FrameWriteHeader(header, address, 0x1130, 0);
        if (written != FrameHeaderLength(address) || written == 0) {
            std::abort();
        }
        FrameAddress again;
        FrameParseHeader(header, static_cast<size_t>(written), station, again);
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
