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

    void Deliver(const std::vector<uint8_t>& datagram) const
    {
        if (m_handler) {
            m_handler(datagram.data(), datagram.size());
        }
    }

private:
    Handler m_handler;
};

} // namespace quarnel::test
