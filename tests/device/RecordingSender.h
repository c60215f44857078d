/*
 * A DatagramSender for tests: it keeps each broadcast's adapter and a copy of its bytes in sent,
 * and returns result, which a test can set to false.
 */
#pragma once

#include "device/DatagramSender.h"

#include <vector>

namespace quarnel::testing {

// Keeps every datagram instead of sending it.
class RecordingSender final : public DatagramSender
{
public:
    struct Datagram
    {
        AdapterInfo adapter;
        std::vector<uint8_t> bytes;
    };

    bool SendBroadcast(const AdapterInfo& adapter, const uint8_t* data, size_t length) override
    {
        sent.push_back({adapter, std::vector<uint8_t>(data, data + length)});
        return result;
    }

    std::vector<Datagram> sent;
    bool result = true;
};

} // namespace quarnel::testing
