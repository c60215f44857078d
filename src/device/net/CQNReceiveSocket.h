#pragma once

#include "device/net/CQNSocket.h"
#include "device/net/DatagramSource.h"

#include <cstdint>
#include <deque>
#include <QByteArray>
#include <QObject>

class QUdpSocket;

namespace quarnel {

// The long-lived socket on which the gateways' answers arrive: UDP, bound to the reply port on
// all local addresses.
//
// The system signals readiness once for any number of waiting datagrams, so each readiness drains
// every waiting datagram into a queue of separate buffers, and a queued call then hands them to the
// handler one by one. Handing over from a queued call rather than from the readiness signal itself
// keeps the socket live while a handler runs a nested event loop (a modal dialog opened from a
// reply): the nested loop drains and delivers further datagrams.
class CQNReceiveSocket final : public QObject, public DatagramSource
{
    Q_OBJECT

public:
    // A burst of thousands of status replies must fit in the system's queue while the event loop
    // is busy; the system may grant less than asked.
    static constexpr int DEFAULT_RECEIVE_BUFFER = 16 * 1024 * 1024;

    explicit CQNReceiveSocket(QObject* parent = nullptr);
    ~CQNReceiveSocket() override;

    // Binds to (any IPv4 address, port) and asks for `receiveBufferBytes` of receive buffer (0 or
    // less: the system's default). False when the bind fails; the socket then stays closed.
    bool Open(uint16_t port = REPLY_PORT, int receiveBufferBytes = DEFAULT_RECEIVE_BUFFER);
    bool IsOpen() const;
    void Close();

    // The receive buffer size the system granted after Open (0 when closed or unknown).
    int ReceiveBufferBytes() const { return m_grantedBuffer; }
    // The local port after a successful Open (useful when bound to port 0).
    uint16_t LocalPort() const;

    void SetHandler(Handler handler) override;

private:
    void Drain();
    void QueueDelivery();
    void DeliverPending();

    QUdpSocket* m_socket = nullptr;
    Handler m_handler;
    std::deque<QByteArray> m_pending;
    bool m_deliveryQueued = false;
    int m_grantedBuffer = 0;
};

} // namespace quarnel
