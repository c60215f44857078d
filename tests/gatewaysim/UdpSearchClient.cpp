// A tool-side search for the socket tests: sends the v2 and v1 status requests from one adapter
// of the private test network, collects the answers on port 7273 and checks them. Refuses to
// open a socket anywhere but inside the harness's namespace.
#include "device/ComProtocolVer2.h"
#include "device/V1Messages.h"
#include "gatewaysim/guard/NetnsGuard.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace quarnel;

namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        ++g_failures;
    }
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

int UdpSocket(const std::string& address, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    const int buffer = 16 * 1024 * 1024; // room for a burst of thousands of answers
    setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror(("bind " + address).c_str());
        std::exit(1);
    }
    return fd;
}

struct Options
{
    int adapter = 1;
    int expectV1 = 0;
    int expectV2 = 0;
    bool unicast = false;
    int waitMs = 1500;
};

} // namespace

int main(int argc, char* argv[])
{
    std::string why;
    if (!InHarnessNamespace(&why)) {
        std::fprintf(stderr, "refusing to open a socket: %s\n", why.c_str());
        return 1;
    }
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--adapter") {
            o.adapter = value;
        } else if (name == "--expect-v1") {
            o.expectV1 = value;
        } else if (name == "--expect-v2") {
            o.expectV2 = value;
        } else if (name == "--unicast") {
            o.unicast = value != 0;
        } else if (name == "--wait-ms") {
            o.waitMs = value;
        }
    }
    const std::string index = std::to_string(o.adapter);
    const std::string from = Env(("QUARNEL_TOOL_IP" + index).c_str());
    const unsigned adapterIndex = if_nametoindex(Env(("QUARNEL_TOOL_IF" + index).c_str()).c_str());
    if (from.empty() || adapterIndex == 0) {
        std::fprintf(stderr, "adapter %d is not part of this test network\n", o.adapter);
        return 1;
    }

    const int receiver = UdpSocket("0.0.0.0", 7273);
    const int sender = UdpSocket(from, 7272); // also catches anything wrongly sent to port 7272
    sockaddr_in all{};
    all.sin_family = AF_INET;
    all.sin_port = htons(7272);
    all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    static constexpr uint8_t kV2Search[] = {0xF3, 0xF5, 0x02, 0x06, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0x11, 0x30, 0x00, 0x01, 0x01};
    const std::vector<uint8_t> v1Search = BuildV1Frame(V1_STATUS_REQUEST, BROADCAST_MAC, nullptr, 0);
    const auto start = std::chrono::steady_clock::now();
    sendto(sender, kV2Search, sizeof kV2Search, 0, reinterpret_cast<sockaddr*>(&all), sizeof all);
    sendto(sender, v1Search.data(), v1Search.size(), 0, reinterpret_cast<sockaddr*>(&all), sizeof all);

    std::set<MacAddress> v1;
    std::set<MacAddress> v2;
    int datagrams = 0;
    int strays = 0;
    auto lastReply = start;
    ComProtocolVer2 protocol;
    protocol.SetStatusTarget([&](std::unique_ptr<ComServerVer2> record) { v2.insert(record->m_mac); });
    pollfd fds[2] = {{receiver, POLLIN, 0}, {sender, POLLIN, 0}};
    while (poll(fds, 2, o.waitMs) > 0) {
        if (fds[1].revents & POLLIN) {
            uint8_t junk[1500];
            recv(sender, junk, sizeof junk, 0);
            ++strays;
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
        const ssize_t n = recvmsg(receiver, &message, 0);
        if (n <= 0) {
            continue;
        }
        ++datagrams;
        lastReply = std::chrono::steady_clock::now();
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                char destination[INET_ADDRSTRLEN];
                inet_ntop(AF_INET, &info.ipi_addr, destination, sizeof destination);
                const std::string expected = o.unicast ? from : "255.255.255.255";
                Check(destination == expected,
                      "reply sent to " + std::string(destination) + ", not " + expected);
                Check(info.ipi_ifindex == static_cast<int>(adapterIndex), "reply arrived on another adapter");
            }
        }
        Check(ntohs(peer.sin_port) == 7272, "reply not from port 7272");
        const size_t length = static_cast<size_t>(n);
        if (length >= 12 && buffer[1] == 0xF4 && (buffer[4] << 8 | buffer[5]) == V1_STATUS_REPLY) {
            v1.insert(DecodeV1Status(buffer + 12, length - 12)->m_mac);
        } else if (length >= 14 && buffer[1] == 0xF5) {
            protocol.ParseFrame(buffer + 2, length - 2);
        } else {
            Check(false, "an answer that is no status reply");
        }
    }
    const double burstMs = std::chrono::duration<double, std::milli>(lastReply - start).count();
    Check(static_cast<int>(v1.size()) == o.expectV1,
          "v1 gateways answering: " + std::to_string(v1.size()) + " of " + std::to_string(o.expectV1));
    Check(static_cast<int>(v2.size()) == o.expectV2,
          "v2 gateways answering: " + std::to_string(v2.size()) + " of " + std::to_string(o.expectV2));
    Check(datagrams == o.expectV1 + o.expectV2, "one answer per gateway: " + std::to_string(datagrams));
    Check(strays == 0, "datagrams arrived on port 7272");

    // The simulator's log: our requests show with their sender, every answer went to port 7273.
    QFile log(QString::fromStdString(Env("QUARNEL_NETNS_DIR") + "/sim.log"));
    if (log.open(QIODevice::ReadOnly)) {
        int seen = 0;
        while (!log.atEnd()) {
            const QJsonObject line = QJsonDocument::fromJson(log.readLine()).object();
            if (line["dir"] == "in" && line["from"] == QString::fromStdString(from + ":7272")) {
                ++seen;
            }
            if (line["dir"] == "out") {
                Check(line["to"].toString().endsWith(":7273"), "log: an answer not to port 7273");
            }
        }
        Check(seen == 2, "log shows " + std::to_string(seen) + " of 2 requests from " + from);
    }
    std::printf("%d answers (%zu v1, %zu v2) on adapter %d; last arrived %.1f ms after the request\n",
                datagrams, v1.size(), v2.size(), o.adapter, burstMs);
    close(receiver);
    close(sender);
    return g_failures == 0 ? 0 : 1;
}
