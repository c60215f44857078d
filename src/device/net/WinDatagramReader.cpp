#include "device/net/WinDatagramReader.h"

#ifdef _WIN32

#include <climits>

namespace quarnel {

bool WaitForDatagram(SOCKET socket, const std::atomic<bool>& stop)
{
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        return false;
    }
    while (!stop) {
        WSAPOLLFD entry{};
        entry.fd = socket;
        entry.events = POLLRDNORM;
        const int ready = ::WSAPoll(&entry, 1, WIN_STOP_CHECK_MS);
        if (ready < 0 || (entry.revents & (POLLERR | POLLNVAL)) != 0) {
            return false;
        }
        if (ready > 0) {
            return !stop;
        }
    }
    return false;
}

std::ptrdiff_t ReadWaitingDatagram(SOCKET socket, char* buffer, std::size_t size)
{
    const int capacity = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    for (;;) {
        const int read = ::recvfrom(socket, buffer, capacity, 0, nullptr, nullptr);
        if (read >= 0) {
            return read;
        }
        switch (::WSAGetLastError()) {
        case WSAEMSGSIZE:
            // Longer than the buffer: Windows fills the buffer and drops the rest.
            return capacity;
        case WSAECONNRESET:
            // An ICMP "port unreachable" for some earlier datagram from this port: it says
            // nothing about the datagrams waiting, so read on.
            continue;
        default:
            return -1; // WSAEWOULDBLOCK: the queue is empty
        }
    }
}

} // namespace quarnel

#endif // _WIN32
