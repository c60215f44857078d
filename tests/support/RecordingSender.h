#pragma once

#include "device/DatagramSender.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quarnel::test {

// Records every datagram instead of sending it; nothing leaves the process.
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
        if (onSend) {
            onSend(length);
        }
        return result;
    }

    std::vector<Sent> sent;
    bool result = true;                 // what every send reports
    std::function<void(size_t)> onSend; // told the length of each datagram, after it is recorded
};

} // namespace quarnel::test
