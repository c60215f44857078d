/*
 * Test double for DatagramSender that appends each broadcast's adapter and a copy of its bytes to
 * sent, in call order, and reports every send as successful.
 */
#pragma once

#include "device/DatagramSender.h"

#include <vector>

namespace quarnel::test {

// Records every datagram instead of sending it.
class RecordingSender final : public DatagramSender
{
public:
    struct Sent
    {
        AdapterInfo adapter;
        std::vector<uint8_t> bytes;
    };

    bool SendBroadcast(const AdapterInfo& adapter, const uint8_t* data, size_t length) override
    {
        sent.push_back({adapter, std::vector<uint8_t>(data, data + length)});
        return true;
    }

    std::vector<Sent> sent;
};

} // namespace quarnel::test
