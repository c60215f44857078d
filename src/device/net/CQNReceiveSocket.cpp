#include "device/net/CQNReceiveSocket.h"

#include <array>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QUdpSocket>
#include <QVariant>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace quarnel {

namespace {

// Asks for `bytes` of receive buffer, past the system's ordinary ceiling where the process may,
// and returns what the system granted.
int RaiseReceiveBuffer(QUdpSocket& socket, int bytes)
{
    if (bytes <= 0) {
        return socket.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    }
    const auto handle = socket.socketDescriptor();
#if defined(SO_RCVBUFFORCE)
    if (::setsockopt(static_cast<int>(handle), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
        ::setsockopt(static_cast<int>(handle), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
#else
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
#endif
    (void)handle;
    return socket.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

} // namespace

CQNReceiveSocket::CQNReceiveSocket(QObject* parent) : QObject(parent)
{}

CQNReceiveSocket::~CQNReceiveSocket() = default;

bool CQNReceiveSocket::Open(uint16_t port, int receiveBufferBytes)
{
    Close();
    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), port)) {
        Close();
        return false;
    }
    m_grantedBuffer = RaiseReceiveBuffer(*m_socket, receiveBufferBytes);
    connect(m_socket, &QUdpSocket::readyRead, this, &CQNReceiveSocket::Drain);
    return true;
}

bool CQNReceiveSocket::IsOpen() const
{
    return m_socket != nullptr && m_socket->state() == QAbstractSocket::BoundState;
}

void CQNReceiveSocket::Close()
{
    if (m_socket != nullptr) {
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_grantedBuffer = 0;
}

uint16_t CQNReceiveSocket::LocalPort() const
{
    return m_socket != nullptr ? m_socket->localPort() : 0;
}

void CQNReceiveSocket::SetHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void CQNReceiveSocket::Drain()
{
    std::array<char, DATAGRAM_BUFFER_SIZE> scratch;
    while (m_socket != nullptr && m_socket->hasPendingDatagrams()) {
        // Longer datagrams are cut to the buffer; the system discards the rest.
        const qint64 read = m_socket->readDatagram(scratch.data(), static_cast<qint64>(scratch.size()));
        if (read < 0) {
            break;
        }
        m_pending.emplace_back(scratch.data(), static_cast<qsizetype>(read));
    }
    QueueDelivery();
}

void CQNReceiveSocket::QueueDelivery()
{
    if (!m_pending.empty() && !m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(this, &CQNReceiveSocket::DeliverPending, Qt::QueuedConnection);
    }
}

void CQNReceiveSocket::DeliverPending()
{
    m_deliveryQueued = false;
    const QPointer<CQNReceiveSocket> alive(this);
    while (alive && !m_pending.empty()) {
        // Moved out before the call: a nested delivery inside the handler takes the next datagram,
        // never this one's bytes.
        const QByteArray datagram = std::move(m_pending.front());
        m_pending.pop_front();
        // Datagrams still waiting must reach a nested event loop the handler may run (a modal
        // dialog waiting for its answer); otherwise they would wait for the handler to return.
        QueueDelivery();
        // A copy, so a handler that replaces the handler does not destroy the running one.
        const Handler handler = m_handler;
        if (handler) {
            handler(reinterpret_cast<const uint8_t*>(datagram.constData()),
                    static_cast<size_t>(datagram.size()));
        }
    }
}

} // namespace quarnel
