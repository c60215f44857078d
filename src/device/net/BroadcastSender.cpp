#include "device/net/BroadcastSender.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace quarnel {

bool BroadcastSender::SendBroadcast(const AdapterInfo& adapter, const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0 || length > DATAGRAM_BUFFER_SIZE) {
        return true;
    }
    const QHostAddress local(QString::fromStdString(adapter.address));
    if (local.protocol() != QAbstractSocket::IPv4Protocol) {
        return true;
    }

    QUdpSocket socket;
    if (!socket.bind(local, REQUEST_PORT)) {
        return true;
    }
    // Qt allows broadcast on its UDP sockets already; say so explicitly so the send never depends
    // on that default.
    const int on = 1;
#ifdef Q_OS_WIN
    const auto handle = static_cast<SOCKET>(socket.socketDescriptor());
#else
    const auto handle = static_cast<int>(socket.socketDescriptor());
#endif
    ::setsockopt(handle, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    QNetworkDatagram datagram(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)),
                              QHostAddress(QHostAddress::Broadcast), REQUEST_PORT);
    // The system's choice of link for a limited broadcast follows the routes, which may point
    // elsewhere; naming the adapter in the packet information (IP_PKTINFO) sends it out of the
    // adapter's own link, and needs no privilege, unlike binding the socket to the device.
    if (adapter.interfaceIndex != 0) {
        datagram.setInterfaceIndex(adapter.interfaceIndex);
    }
    socket.writeDatagram(datagram);
    socket.close();
    return true;
}

} // namespace quarnel
