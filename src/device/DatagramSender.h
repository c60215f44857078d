#pragma once

#include "device/AdapterInfo.h"

#include <cstddef>
#include <cstdint>

namespace quarnel {

// Sends one request datagram as a limited broadcast (255.255.255.255, port 7272) from the adapter's
// address, port 7272. The real implementation opens a socket per datagram; tests record the bytes.
class DatagramSender
{
public:
    virtual ~DatagramSender() = default;

    // True when the sending steps ran; a datagram that silently went nowhere still counts as sent.
    virtual bool SendBroadcast(const AdapterInfo& adapter, const uint8_t* data, size_t length) = 0;

protected:
    DatagramSender() = default;
    DatagramSender(const DatagramSender&) = default;
    DatagramSender& operator=(const DatagramSender&) = default;
};

} // namespace quarnel
