/*
 * Connects a GatewayEngine to a UDP socket: each datagram is filtered by adapter, passed to the
 * engine and logged, and its replies may be dropped, delayed or jittered before they are sent.
 * Replies with no delay go straight into m_queue; delayed ones wait in m_scheduled, keyed by due
 * time, until ReleaseDue moves them to the queue. Flush drains the queue, retries when the send
 * buffer is full and, once nothing remains scheduled, logs how long the burst took from the first
 * request to the last send.
 */
#include "gatewaysim/UdpGatewayServer.h"

#include "gatewaysim/SimLog.h"
#include "host/ConsoleText.h"

#include <cstdio>
#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace quarnel {

UdpGatewayServer::UdpGatewayServer(GatewayEngine& engine, ServerOptions options, SimLogWriter& log)
    : m_engine(engine), m_options(std::move(options)), m_log(log), m_dice(m_options.seed)
{
    m_clock.start();
    m_scheduleTimer.setSingleShot(true);
    connect(&m_scheduleTimer, &QTimer::timeout, this, &UdpGatewayServer::ReleaseDue);
    m_retryTimer.setSingleShot(true);
    // A single-shot 1 ms timer, restarted by Flush whenever a send fails temporarily.
    m_retryTimer.setInterval(1);
    connect(&m_retryTimer, &QTimer::timeout, this, &UdpGatewayServer::Flush);
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpGatewayServer::ReadPending);
}

bool UdpGatewayServer::Start(QString* error)
{
    // Always bound to every address: Linux hands limited broadcasts only to sockets bound so.
    // A chosen address narrows the service to the adapter that carries it (ArrivedOnOurAdapter).
    if (!m_socket.bind(QHostAddress::AnyIPv4, m_options.port, QAbstractSocket::ReuseAddressHint)) {
        *error = m_socket.errorString();
        return false;
    }
    // A burst of thousands of answers must not stall on the send buffer.
    m_socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
    QJsonObject start = LogObject("event");
    start["event"] = "listening";
    start["address"] = m_options.address.toString();
    start["port"] = m_options.port;
    start["gateways"] = static_cast<qint64>(m_engine.Fleet().size());
    start["replies"] = m_options.unicast ? "unicast" : "broadcast";
    m_log.Write(start);
    return true;
}

void UdpGatewayServer::ReadPending()
{
    // Drains every pending datagram on each signal; invalid ones are skipped.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        if (datagram.isValid()) {
            Handle(datagram);
        }
    }
}

bool UdpGatewayServer::ArrivedOnOurAdapter(const QNetworkDatagram& datagram) const
{
    // The default any-address option serves every adapter.
    if (m_options.address == QHostAddress(QHostAddress::AnyIPv4)) {
        return true;
    }
    const QNetworkInterface adapter =
        QNetworkInterface::interfaceFromIndex(static_cast<int>(datagram.interfaceIndex()));
    // Accepts only if the adapter the datagram came in on carries the chosen address.
    for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
        if (entry.ip() == m_options.address) {
            return true;
        }
    }
    return false;
}

void UdpGatewayServer::Handle(const QNetworkDatagram& datagram)
{
    const QByteArray bytes = datagram.data();
    const int64_t arrivalNs = m_clock.nsecsElapsed();
    const QString from =
        QStringLiteral("%1:%2").arg(datagram.senderAddress().toString()).arg(datagram.senderPort());
    const QString adapter =
        QNetworkInterface::interfaceNameFromIndex(static_cast<int>(datagram.interfaceIndex()));
    if (!ArrivedOnOurAdapter(datagram)) {
        QJsonObject ignored = LogObject("in");
        ignored["from"] = from;
        ignored["interface"] = adapter;
        ignored["length"] = static_cast<qint64>(bytes.size());
        ignored["ignored"] = "arrived on an adapter not served";
        m_log.Write(ignored);
        return;
    }
    DatagramOutcome outcome = m_engine.HandleDatagram(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                      static_cast<size_t>(bytes.size()));
    outcome.received["from"] = from;
    outcome.received["interface"] = adapter;
    // Silent mode still logs the request and reports changes, but sends nothing.
    if (m_options.silent) {
        outcome.received["silent"] = true;
    }
    m_log.Write(outcome.received);
    // m_changed is optional and is called only when some gateway's settings or secrets changed.
    if (outcome.changed && m_changed) {
        m_changed();
    }
    if (m_options.silent || outcome.replies.empty()) {
        return;
    }
    // Replies go to replyPort, not the sender's port; unicast sends to the sender's address,
    // otherwise to the limited broadcast address.
    const QHostAddress target =
        m_options.unicast ? datagram.senderAddress() : QHostAddress(QHostAddress::Broadcast);
    // A burst starts with the first request that has replies while no burst is open; later
    // requests that arrive before it ends join it.
    if (m_burstStartNs < 0) {
        m_burstStartNs = arrivalNs;
        m_burstSize = 0;
    }
    const int64_t nowMs = m_clock.elapsed();
    for (GatewayReply& reply : outcome.replies) {
        Outgoing outgoing{QByteArray(reinterpret_cast<const char*>(reply.frame.data()),
                                     static_cast<qsizetype>(reply.frame.size())),
                          target, datagram.interfaceIndex(), std::move(reply.log)};
        outgoing.log["to"] = QStringLiteral("%1:%2").arg(target.toString()).arg(m_options.replyPort);
        // The top 53 bits of the draw, scaled into [0, 1): with loss 0.25 about one reply in four
        // is dropped, logged and left out of the burst count.
        if (m_options.loss > 0.0 && static_cast<double>(m_dice() >> 11) * 0x1.0p-53 < m_options.loss) {
            outgoing.log["dropped"] = true;
            m_log.Write(outgoing.log);
            continue;
        }
        ++m_burstSize;
        int64_t due = nowMs + m_options.delayMs;
        if (m_options.jitterMs > 0) {
            // Adds 0 to jitterMs inclusive: a jitter of 3 takes the draw modulo 4.
            due += static_cast<int64_t>(m_dice() % static_cast<uint64_t>(m_options.jitterMs + 1));
        }
        Schedule(std::move(outgoing), due);
    }
    // Sends at once whatever needs no delay.
    Flush();
}

void UdpGatewayServer::Schedule(Outgoing outgoing, int64_t dueMs)
{
    // With no delay and no jitter, replies keep their order and skip the timer.
    if (m_options.delayMs == 0 && m_options.jitterMs == 0) {
        m_queue.push_back(std::move(outgoing));
        return;
    }
    m_scheduled.emplace(dueMs, std::move(outgoing));
    // The timer is rearmed for the earliest entry, which may be an older one due sooner.
    m_scheduleTimer.start(
        static_cast<int>(std::max<int64_t>(0, m_scheduled.begin()->first - m_clock.elapsed())));
}

void UdpGatewayServer::ReleaseDue()
{
    const int64_t now = m_clock.elapsed();
    // Moves every entry due by now, earliest first, then rearms the timer for the next one.
    while (!m_scheduled.empty() && m_scheduled.begin()->first <= now) {
        m_queue.push_back(std::move(m_scheduled.begin()->second));
        m_scheduled.erase(m_scheduled.begin());
    }
    if (!m_scheduled.empty()) {
        m_scheduleTimer.start(static_cast<int>(std::max<int64_t>(0, m_scheduled.begin()->first - now)));
    }
    Flush();
}

void UdpGatewayServer::Flush()
{
    while (!m_queue.empty()) {
        Outgoing& next = m_queue.front();
        QNetworkDatagram datagram(next.bytes, next.target, m_options.replyPort);
        // Out of the adapter the request came in on: a limited broadcast has no route of its own.
        datagram.setInterfaceIndex(next.interfaceIndex);
        // On a temporary error the datagram stays at the front and the retry timer calls Flush
        // again; any other error is logged with the reply, and the reply is dropped.
        if (m_socket.writeDatagram(datagram) < 0) {
            if (m_socket.error() == QAbstractSocket::TemporaryError) {
                m_retryTimer.start(); // send buffer full: try again in a moment
                return;
            }
            next.log["error"] = m_socket.errorString();
        }
        m_log.Write(next.log);
        m_queue.pop_front();
    }
    // The burst ends only when the queue has drained and nothing is scheduled; the early return
    // above leaves it open.
    if (m_scheduled.empty() && m_burstStartNs >= 0) {
        const double ms = static_cast<double>(m_clock.nsecsElapsed() - m_burstStartNs) / 1e6;
        QJsonObject burst = LogObject("event");
        burst["event"] = "burst";
        burst["replies"] = m_burstSize;
        burst["ms"] = ms;
        m_log.Write(burst);
        if (m_options.reportBurst) {
            PrintText(stderr, QStringLiteral("quarnel-gatewaysim: %1 replies sent in %2 ms\n")
                                  .arg(m_burstSize)
                                  .arg(ms, 0, 'f', 1));
        }
        m_burstStartNs = -1;
    }
}

} // namespace quarnel
