#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quarnel {

// Delivers received datagrams, one call per datagram, on the thread of the event loop. The bytes
// belong to that one call: a handler that keeps them copies them. A handler may run a nested event
// loop (a modal dialog); further datagrams are then delivered from inside it, each from a buffer
// of its own, so the outer call's bytes stay untouched.
class DatagramSource
{
public:
    using Handler = std::function<void(const uint8_t* data, size_t length)>;

    virtual ~DatagramSource() = default;
    virtual void SetHandler(Handler handler) = 0;

protected:
    DatagramSource() = default;
    DatagramSource(const DatagramSource&) = default;
    DatagramSource& operator=(const DatagramSource&) = default;
};

} // namespace quarnel
