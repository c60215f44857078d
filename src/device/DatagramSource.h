#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quarnel {

// Every request leaves from port 7272 of the chosen adapter to this port on all hosts; every
// answer comes back to the reply port.
inline constexpr uint16_t REQUEST_PORT = 7272;
inline constexpr uint16_t REPLY_PORT = 7273;
// Largest datagram built or read; longer datagrams are cut to this length when read.
inline constexpr size_t DATAGRAM_BUFFER_SIZE = 1500;

// Delivers received datagrams, one call per datagram, on the thread of the event loop, each with
// the system's number of the adapter it arrived on (0 where the system does not say). The bytes
// belong to that one call: a handler that keeps them copies them. A handler runs no event loop
// (no modal dialog): the next datagram is delivered after it returns.
class DatagramSource
{
public:
    using Handler = std::function<void(const uint8_t* data, size_t length, uint32_t interfaceIndex)>;

    virtual ~DatagramSource() = default;
    virtual void SetHandler(Handler handler) = 0;

    // Datagrams lost on the way in since the source opened (the system's queue overflowed, or the
    // source's own hand-over did), where the source can tell; 0 where it cannot.
    virtual uint64_t DroppedDatagrams() const { return 0; }
    // The receive buffer the system granted, in bytes; 0 where unknown.
    virtual int ReceiveBufferBytes() const { return 0; }

protected:
    DatagramSource() = default;
    DatagramSource(const DatagramSource&) = default;
    DatagramSource& operator=(const DatagramSource&) = default;
};

} // namespace quarnel
