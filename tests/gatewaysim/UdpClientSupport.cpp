/*
 * Sets up the tool side of the socket tests inside the test network. Each adapter gets two UDP
 * sockets, found through the QUARNEL_TOOL_IP<n> and QUARNEL_TOOL_IF<n> environment variables: one
 * bound to any address on port 7273 for answers, and one bound to the adapter's address on port
 * 7272 for sending. ReceiveAnswer reports each answer's destination address and arriving interface
 * through IP_PKTINFO, so tests can tell broadcast from unicast and one adapter from another. Check
 * only counts failures in a process-wide counter instead of stopping, so a single run reports
 * every mismatch.
 */
#include "UdpClientSupport.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <QFile>
#include <QJsonDocument>
#include <sys/socket.h>
#include <unistd.h>

namespace quarnel::test {
namespace {

// Shared by every Check in the process and never reset; Failures reads it at the end of a mode.
int g_failures = 0;

std::string Env(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // An unset variable reads as empty, which OpenToolSide takes to mean the adapter is not in the
    // test network.
    return value != nullptr ? value : "";
}

int BoundSocket(const std::string& address, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    // Makes recvmsg attach the destination address and interface index that ReceiveAnswer reports.
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    const int buffer = 16 * 1024 * 1024; // room for a burst of thousands of answers
    // The FORCE variant can raise the buffer past the system's normal limit when the process holds
    // the privilege for it.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    // The socket result is checked here together with bind, so a failed socket call also ends in
    // this message and exit(1).
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror(("bind " + address).c_str());
        std::exit(1);
    }
    return fd;
}

} // namespace

ToolSide OpenToolSide(int adapter)
{
    ToolSide side;
    const std::string index = std::to_string(adapter);
    side.from = Env("QUARNEL_TOOL_IP" + index);
    // if_nametoindex gives 0 for an unknown or empty name, which the check below treats as not
    // part of the network.
    side.adapterIndex = if_nametoindex(Env("QUARNEL_TOOL_IF" + index).c_str());
    if (side.from.empty() || side.adapterIndex == 0) {
        std::fprintf(stderr, "adapter %d is not part of this test network\n", adapter);
        std::exit(1);
    }
    side.receiver = BoundSocket("0.0.0.0", 7273);
    side.sender = BoundSocket(side.from, 7272);
    return side;
}

void CloseToolSide(ToolSide& side)
{
    close(side.receiver);
    close(side.sender);
    side.receiver = side.sender = -1;
}

void SendToAll(const ToolSide& side, const uint8_t* data, size_t length)
{
    sockaddr_in all{};
    all.sin_family = AF_INET;
    all.sin_port = htons(7272);
    // Limited broadcast to port 7272, sent from the adapter-bound socket so the source is the
    // adapter's address and port 7272.
    all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    sendto(side.sender, data, length, 0, reinterpret_cast<sockaddr*>(&all), sizeof all);
}

bool ToolSideSender::SendBroadcast(const AdapterInfo&, const uint8_t* data, size_t length)
{
    SendToAll(m_side, data, length);
    return true;
}

bool ReceiveAnswer(const ToolSide& side, int timeoutMs, ReceivedDatagram& out, int* strays)
{
    // fds[1] is the sending socket. Anything that reaches port 7272 is drained and counted as a
    // stray, so it is reported rather than left to wake poll again.
    pollfd fds[2] = {{side.receiver, POLLIN, 0}, {side.sender, POLLIN, 0}};
    // Each poll call starts a fresh timeout, so timeoutMs limits the silence before the next
    // datagram. The function returns false only when poll times out or fails; strays and empty
    // reads go round the loop again.
    while (poll(fds, 2, timeoutMs) > 0) {
        if (fds[1].revents & POLLIN) {
            uint8_t junk[1500];
            recv(side.sender, junk, sizeof junk, 0);
            ++*strays;
        }
        if (!(fds[0].revents & POLLIN)) {
            continue;
        }
        uint8_t buffer[1500] = {};
        char control[256];
        sockaddr_in peer{};
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &peer;
        message.msg_namelen = sizeof peer;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(side.receiver, &message, 0);
        if (n <= 0) {
            continue;
        }
        out.bytes.assign(buffer, buffer + n);
        out.sourcePort = ntohs(peer.sin_port);
        // Walks the control data for the IP_PKTINFO record. Without one, destination and
        // adapterIndex keep whatever the previous call left in out.
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                char destination[INET_ADDRSTRLEN];
                inet_ntop(AF_INET, &info.ipi_addr, destination, sizeof destination);
                out.destination = destination;
                out.adapterIndex = info.ipi_ifindex;
            }
        }
        return true;
    }
    return false;
}

std::vector<QJsonObject> ReadSimulatorLog()
{
    std::vector<QJsonObject> lines;
    QFile log(QString::fromStdString(Env("QUARNEL_NETNS_DIR") + "/sim.log"));
    // A log that cannot be opened gives an empty list.
    if (log.open(QIODevice::ReadOnly)) {
        while (!log.atEnd()) {
            // Each line is parsed as a JSON document of its own. A line that is not a JSON object
            // becomes an empty object, and the read goes on.
            lines.push_back(QJsonDocument::fromJson(log.readLine()).object());
        }
    }
    return lines;
}

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        ++g_failures;
    }
}

int Failures()
{
    return g_failures;
}

} // namespace quarnel::test
