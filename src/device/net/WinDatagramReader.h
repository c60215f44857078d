#pragma once

// The receive socket's reader on Windows: waits with WSAPoll and reads with WSARecvMsg, which
// tells the adapter each datagram arrived on. Free of Qt, so it is built and tested on its own.

#ifdef _WIN32

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <winsock2.h>

namespace quarnel {

// WSAPoll waits on sockets only, so there is no pipe to wake it: the wait looks at the stop flag
// this often.
constexpr int WIN_STOP_CHECK_MS = 50;

// Waits until `socket` has a datagram (true), or until `stop` is set or the socket fails (false).
// Switches the socket to non-blocking reads, so ReadWaitingDatagram never waits.
bool WaitForDatagram(SOCKET socket, const std::atomic<bool>& stop);

// Asks the system to tell, with every datagram read from `socket`, the adapter it arrived on.
void AskForArrivalAdapter(SOCKET socket);

// Reads the next waiting datagram into `buffer`. Its length, cut to `size` when the datagram is
// longer (the rest is lost, as on other systems); -1 when nothing is waiting or the read fails
// (the next wait reports a failing socket). `interfaceIndex`, when given, receives the number of
// the adapter the datagram arrived on (IfIndex), or 0 when the system did not say.
std::ptrdiff_t ReadWaitingDatagram(SOCKET socket, char* buffer, std::size_t size,
                                   uint32_t* interfaceIndex = nullptr);

} // namespace quarnel

#endif // _WIN32
