#pragma once

#include "device/DatagramSender.h"

#include <cstddef>
#include <cstdint>

namespace quarnel {

// Every request leaves from port 7272 of the chosen adapter to this port on all hosts; every
// answer comes back to the reply port.
inline constexpr uint16_t REQUEST_PORT = 7272;
inline constexpr uint16_t REPLY_PORT = 7273;
// Largest datagram built or read; longer datagrams are cut to this length when read.
inline constexpr size_t DATAGRAM_BUFFER_SIZE = 1500;

// Sends each request datagram on a socket of its own: bound to the adapter's address and port
// 7272 with broadcast allowed, one datagram to 255.255.255.255:7272, then closed. Binding to the
// adapter's address is what makes the system send the broadcast out of that adapter, and a fresh
// socket per datagram keeps consecutive sends from fighting over port 7272.
//
// Failures (an adapter address that no longer exists, a refused bind) send nothing and are not
// reported: the caller's reply timer stands for them.
class CQNSocket final : public DatagramSender
{
public:
    bool SendBroadcast(const AdapterInfo& adapter, const uint8_t* data, size_t length) override;
};

} // namespace quarnel
