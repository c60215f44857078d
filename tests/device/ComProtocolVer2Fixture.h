#pragma once

#include "device/ComProtocolVer2.h"
#include "protocol/SecureFrame.h"
#include "support/Bytes.h"
#include "support/RecordingSender.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quarnel::test {

inline const MacAddress GATEWAY{0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};

// A protocol object on a test adapter that records what it sends and keeps the records it decodes.
class ComProtocolVer2Test : public ::testing::Test
{
protected:
    ComProtocolVer2Test()
    {
        protocol.SetAdapter({"192.0.2.1", "192.0.2.254", "255.255.255.0", "Testkort"});
        protocol.SetSender(&sender);
    }

    size_t Parse(const std::vector<uint8_t>& bytes) { return Parse(protocol, bytes.data(), bytes.size()); }

    // Parses with `parser`, keeping the header and the record of a status reply.
    size_t Parse(ComProtocolVer2& parser, const uint8_t* frame, size_t available)
    {
        V2ParsedFrame parsed = parser.ParseFrame(frame, available);
        lastHeader = parsed.header;
        if (parsed.record) {
            records.push_back(std::move(parsed.record));
        }
        return parsed.consumed;
    }

    RecordingSender sender;
    ComProtocolVer2 protocol;
    // The gateway's side, checking what the protocol object sent.
    FrameContext gatewayKeys;
    V2Header lastHeader;
    std::vector<std::unique_ptr<GatewayRecordV2>> records;
};

} // namespace quarnel::test
