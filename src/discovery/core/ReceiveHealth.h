#pragma once

#include <cstddef>
#include <cstdint>
#include <QString>

namespace quarnel {

// How well the replies of the current search were received: what the user is told when replies
// were lost, or when the receive buffer looks too small for the number of gateways.
struct ReceiveHealth
{
    // About what one status reply takes of the receive buffer, with the system's bookkeeping.
    static constexpr size_t BYTES_PER_GATEWAY = 1024;

    uint64_t lostReplies = 0; // datagrams dropped since the search started
    int bufferBytes = 0;      // the receive buffer the system granted; 0 when not known
    size_t gateways = 0;      // gateways that answered

    bool BufferSmall() const
    {
        return bufferBytes > 0 && static_cast<size_t>(bufferBytes) < BYTES_PER_GATEWAY * gateways;
    }
};

// What raises the buffer for the program (empty where there is no such command to give).
QString RaiseBufferHint();
// "N svar gik tabt ..." with the advice to search again and raise the buffer; empty when none was lost.
QString LostRepliesText(const ReceiveHealth& health);
// The warning that the buffer is small for this many gateways; empty when it is not.
QString SmallBufferText(const ReceiveHealth& health);

} // namespace quarnel
