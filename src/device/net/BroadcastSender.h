#pragma once

#include "device/DatagramSender.h"
#include "device/DatagramSource.h"

#include <cstddef>
#include <cstdint>

namespace quarnel {

// Sends each request datagram on a socket of its own: bound to the adapter's address and port
// 7272 with broadcast allowed, one datagram to 255.255.255.255:7272, then closed. The adapter's
// address and, where known, its interface number in the datagram's packet information make the
// system send the broadcast out of that adapter, and a fresh socket per datagram keeps
// consecutive sends from fighting over port 7272.
//
// Failures (an adapter address that no longer exists, a refused bind) send nothing and are not
// reported: the caller's reply timer stands for them.
class BroadcastSender final : public DatagramSender
{
public:
    bool SendBroadcast(const AdapterInfo& adapter, const uint8_t* data, size_t length) override;
};

} // namespace quarnel
