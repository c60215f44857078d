#pragma once

#include "device/DatagramSource.h"
#include "gatewaysim/GatewayEngine.h"
#include "gatewaysim/SimLogWriter.h"

#include <deque>
#include <functional>
#include <map>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <random>

namespace quarnel {

struct ServerOptions
{
    QHostAddress address = QHostAddress::AnyIPv4; // only requests arriving on its adapter are served
    quint16 port = REQUEST_PORT;
    quint16 replyPort = REPLY_PORT;
    bool unicast = false; // answer the requester's address instead of 255.255.255.255
    double loss = 0.0;    // probability that a reply is dropped
    int delayMs = 0;
    int jitterMs = 0;
    bool silent = false;
    bool reportBurst = false;
    uint64_t seed = 1;
};

// The fleet behind one UDP socket: every received datagram goes to the engine, every answer
// goes out on the adapter the request came in on, as a limited broadcast (or to the requester).
class UdpGatewayServer final : public QObject
{
public:
    UdpGatewayServer(GatewayEngine& engine, ServerOptions options, SimLogWriter& log);

    bool Start(QString* error);
    // Called after a datagram changed some gateway (the state file is written then).
    void SetChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    struct Outgoing
    {
        QByteArray bytes;
        QHostAddress target;
        uint interfaceIndex = 0;
        QJsonObject log;
    };

    void ReadPending();
    void Handle(const QNetworkDatagram& datagram);
    bool ArrivedOnOurAdapter(const QNetworkDatagram& datagram) const;
    void Schedule(Outgoing outgoing, int64_t dueMs);
    void ReleaseDue();
    void Flush();

    GatewayEngine& m_engine;
    ServerOptions m_options;
    SimLogWriter& m_log;
    QUdpSocket m_socket;
    std::function<void()> m_changed;
    std::mt19937_64 m_dice;
    QElapsedTimer m_clock;
    std::multimap<int64_t, Outgoing> m_scheduled;
    QTimer m_scheduleTimer;
    std::deque<Outgoing> m_queue;
    QTimer m_retryTimer;
    // A burst: the answers to one request, timed from its arrival until the last one is sent.
    int64_t m_burstStartNs = -1;
    int m_burstSize = 0;
};

} // namespace quarnel
