#pragma once

#include "device/DatagramSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarnel::test {

// Stands in for the receive socket: a test delivers datagrams to whoever took the handler.
class FakeDatagramSource final : public DatagramSource
{
public:
    void SetHandler(Handler handler) override { m_handler = std::move(handler); }
    bool HasHandler() const { return static_cast<bool>(m_handler); }

    // `interfaceIndex`: the adapter it arrived on, as the system numbers it (0: not said).
    void Deliver(const std::vector<uint8_t>& datagram, uint32_t interfaceIndex = 0) const
    {
        if (m_handler) {
            m_handler(datagram.data(), datagram.size(), interfaceIndex);
        }
    }

private:
    Handler m_handler;
};

} // namespace quarnel::test
