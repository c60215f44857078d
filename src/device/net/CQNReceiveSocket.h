#pragma once

#include "device/DatagramSource.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <QObject>
#include <QTimer>
#include <span>
#include <vector>

namespace quarnel {

// The long-lived socket on which the gateways' answers arrive: UDP, bound to the reply port on
// all local addresses, so it takes the answers of every adapter; each datagram is handed over
// with the adapter it arrived on, as the system's packet information tells it.
//
// A thread of its own reads the socket, so a burst of replies is taken out of the system's queue
// while the event loop is busy dispatching: an ordinary user cannot raise that queue far enough
// for thousands of gateways, and a full queue drops replies silently. The reader only copies
// each datagram to the end of a queue kept in large chunks of memory, which are used again, so a
// burst costs no allocation per datagram. It wakes the event loop's thread only when nothing is
// waiting for it yet: one queued call hands everything waiting to the handler one by one, in
// arrival order, taking a whole chunk at a time from the queue. The handler reads each datagram
// where it lies in the chunk. A handler must not run an event loop: a hand-over that would start
// inside one leaves the rest to the hand-over already running, which goes on once the handler
// returns, so a chunk is never used again while a handler still reads from it.
//
// Waking the event loop costs more than handling a status reply, and a burst's datagrams come a
// few tens of microseconds apart, so the queue would be empty, and the loop woken, for nearly
// every one. After a hand-over the loop therefore looks again only HAND_OVER_PAUSE_MS later; a
// datagram arriving after a quiet spell is handed over at once. The reader on Linux, for the same
// reason, lets a burst gather in the system's queue for a fraction of a millisecond between reads.
class CQNReceiveSocket final : public QObject, public DatagramSource
{
    Q_OBJECT

public:
    // Asked for on top of the reader thread: the system's queue still absorbs what arrives while
    // the reader waits for the processor. The system may grant less than asked.
    static constexpr int DEFAULT_RECEIVE_BUFFER = 16 * 1024 * 1024;
    // Datagrams read but not yet handed over; past this, new ones are dropped as a full system
    // queue would drop them, so a flood cannot take all memory while the handler is slow.
    static constexpr size_t MAX_QUEUED_DATAGRAMS = 65536;
    // Far below what a person notices, and the list refreshes only every few hundred ms.
    static constexpr int HAND_OVER_PAUSE_MS = 4;

    explicit CQNReceiveSocket(QObject* parent = nullptr);
    ~CQNReceiveSocket() override;

    // Binds to (any IPv4 address, port) and asks for `receiveBufferBytes` of receive buffer (0 or
    // less: the system's default). False when the bind fails; the socket then stays closed.
    bool Open(uint16_t port = REPLY_PORT, int receiveBufferBytes = DEFAULT_RECEIVE_BUFFER);
    bool IsOpen() const { return m_reader != nullptr; }
    // Stops the reader and releases the port. Datagrams already read are still handed over.
    void Close();

    // The receive buffer size the system granted after Open (0 when closed or unknown).
    int ReceiveBufferBytes() const override { return m_grantedBuffer; }
    // The local port after a successful Open (useful when bound to port 0).
    uint16_t LocalPort() const { return m_localPort; }
    // Datagrams lost since Open: dropped by the system because its queue was full (where the
    // system tells), and dropped here because the hand-over queue was full.
    uint64_t DroppedDatagrams() const override;

    void SetHandler(Handler handler) override;

private:
    struct Reader;
    struct Chunk;
    // Bytes the reader has just read, in its own buffers.
    struct ReadDatagram
    {
        const char* data = nullptr;
        size_t length = 0;
        uint32_t interfaceIndex = 0; // the adapter it arrived on; 0: not known
    };

    // Called on the reader thread.
    void Enqueue(std::span<const ReadDatagram> datagrams);
    // With m_mutex held, on the reader thread.
    void QueueDeliveryLocked();
    std::unique_ptr<Chunk> SpareChunkLocked();
    void DeliverPending();
    // Points `datagram` at the next datagram, valid until the next call; false when none is
    // waiting.
    bool TakeNext(const uint8_t*& datagram, size_t& length, uint32_t& interfaceIndex);

    std::unique_ptr<Reader> m_reader;
    // Shared, so a handler that replaces the handler does not destroy the running one, and a
    // hand-over need not copy the handler for every datagram.
    std::shared_ptr<const Handler> m_handler;
    int m_grantedBuffer = 0;
    uint16_t m_localPort = 0;

    // Runs DeliverPending at the end of a pause after a hand-over.
    QTimer m_pause;

    // The chunk being handed over and the offset of its next datagram; the event loop's thread
    // alone uses them.
    std::unique_ptr<Chunk> m_handing;
    size_t m_handingAt = 0;
    // A hand-over is running (a handler is being called).
    bool m_handingOver = false;

    std::mutex m_mutex; // guards the members below
    std::deque<std::unique_ptr<Chunk>> m_pending;
    size_t m_pendingDatagrams = 0;
    std::vector<std::unique_ptr<Chunk>> m_spareChunks;
    // A queued call or the pause will hand over what is waiting: the reader need not wake anyone.
    bool m_deliveryQueued = false;
    std::atomic<uint64_t> m_queueDrops{0};
};

} // namespace quarnel
