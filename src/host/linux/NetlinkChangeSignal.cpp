#include "host/linux/NetlinkMessages.h"
#include "host/NetworkChanges.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <QSocketNotifier>
#include <span>
#include <sys/socket.h>
#include <unistd.h>

namespace quarnel {

namespace {

// Listens to the kernel's link and IPv4 address announcements. It only listens: it never sends
// to the kernel, and nothing it does reaches a network.
class NetlinkChangeSignal final : public NetworkChangeSignal
{
public:
    ~NetlinkChangeSignal() override
    {
        m_notifier.reset();
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }

    bool Start(std::function<void()> changed) override
    {
        if (m_socket >= 0) {
            return false;
        }
        m_changed = std::move(changed);
        m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_socket < 0) {
            return false;
        }
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
        if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return false;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
        return true;
    }

private:
    // Reads all that waits, in one go, and tells at most once per call.
    void Drain()
    {
        bool changed = false;
        for (;;) {
            sockaddr_nl sender{};
            socklen_t senderSize = sizeof sender;
            const ssize_t size = ::recvfrom(m_socket, m_buffer.data(), m_buffer.size(), MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&sender), &senderSize);
            if (size < 0) {
                if (errno == EINTR) {
                    continue;
                }
                if (errno == ENOBUFS) {
                    // The kernel dropped announcements because we read too slowly. What they
                    // said is lost, so read the adapters again.
                    changed = true;
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Anything else would repeat on every wake-up: stop listening rather than
                    // spin. The adapters read so far stay as they are.
                    m_notifier->setEnabled(false);
                }
                break;
            }
            // Only the kernel's own announcements count; another process could send here.
            if (sender.nl_pid != 0) {
                continue;
            }
            const size_t kept = std::min(static_cast<size_t>(size), m_buffer.size());
            const NetlinkBurst burst = DecodeNetlinkBurst(std::span<const uint8_t>(m_buffer.data(), kept));
            // A message longer than the buffer was cut: the decoder sees it as damaged.
            changed = changed || burst.AnythingChanged() || static_cast<size_t>(size) > kept;
        }
        if (changed && m_changed) {
            m_changed();
        }
    }

    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_changed;
    std::array<uint8_t, 64 * 1024> m_buffer{};
};

} // namespace

std::unique_ptr<NetworkChangeSignal> CreateSystemNetworkChangeSignal()
{
    return std::make_unique<NetlinkChangeSignal>();
}

} // namespace quarnel
