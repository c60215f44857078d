#include "device/net/WinDatagramReader.h"

#ifdef _WIN32

#include <array>
#include <climits>
#include <cstring>
#include <mswsock.h>
#include <ws2tcpip.h>

namespace quarnel {

namespace {

// Room for every control message the socket may carry, not only the arrival adapter: Qt asks for
// the hop limit on each UDP socket it opens, and a buffer too small for both leaves the arrival
// adapter out (wine then hands over no control message at all).
constexpr size_t CONTROL_BYTES = 4 * WSA_CMSG_SPACE(sizeof(IN_PKTINFO));

// WSARecvMsg is an extension of the socket provider, reached through a pointer the provider
// hands out; every IPv4 UDP socket has the same provider.
LPFN_WSARECVMSG RecvMsgOf(SOCKET socket)
{
    static std::atomic<LPFN_WSARECVMSG> known{nullptr};
    LPFN_WSARECVMSG function = known.load();
    if (function == nullptr) {
        GUID id = WSAID_WSARECVMSG;
        DWORD bytes = 0;
        if (::WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function, sizeof function,
                       &bytes, nullptr, nullptr) != 0) {
            return nullptr;
        }
        known = function;
    }
    return function;
}

uint32_t ArrivalAdapter(WSAMSG& message)
{
    for (WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&message); c != nullptr; c = WSA_CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO &&
            c->cmsg_len >= WSA_CMSG_LEN(sizeof(IN_PKTINFO))) {
            IN_PKTINFO info{};
            std::memcpy(&info, WSA_CMSG_DATA(c), sizeof info);
            return static_cast<uint32_t>(info.ipi_ifindex);
        }
    }
    return 0;
}

} // namespace

void AskForArrivalAdapter(SOCKET socket)
{
    const DWORD on = 1;
    ::setsockopt(socket, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof on);
}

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

std::ptrdiff_t ReadWaitingDatagram(SOCKET socket, char* buffer, std::size_t size, uint32_t* interfaceIndex)
{
    const int capacity = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    const LPFN_WSARECVMSG recvMsg = RecvMsgOf(socket);
    if (interfaceIndex != nullptr) {
        *interfaceIndex = 0;
    }
    for (;;) {
        int read = 0;
        std::array<char, CONTROL_BYTES> control{};
        WSAMSG message{};
        if (recvMsg != nullptr) {
            WSABUF data{static_cast<ULONG>(capacity), buffer};
            message.lpBuffers = &data;
            message.dwBufferCount = 1;
            message.Control = {static_cast<ULONG>(control.size()), control.data()};
            DWORD received = 0;
            read = recvMsg(socket, &message, &received, nullptr, nullptr) == 0 ? static_cast<int>(received) : -1;
        } else {
            read = ::recvfrom(socket, buffer, capacity, 0, nullptr, nullptr);
        }
        if (read >= 0) {
            if (interfaceIndex != nullptr && recvMsg != nullptr) {
                *interfaceIndex = ArrivalAdapter(message);
            }
            return read;
        }
        switch (::WSAGetLastError()) {
        case WSAEMSGSIZE:
            // Longer than the buffer: Windows fills the buffer and drops the rest.
            if (interfaceIndex != nullptr && recvMsg != nullptr) {
                *interfaceIndex = ArrivalAdapter(message);
            }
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
