#include "device/net/CQNReceiveSocket.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QUdpSocket>
#include <QVariant>

#ifdef Q_OS_WIN
#include "device/net/WinDatagramReader.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/sock_diag.h>
#include <netinet/in.h>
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

// Datagrams read per wake-up before they are handed to the queue in one locked step.
constexpr size_t READ_BATCH = 64;
// How long the socket must have been quiet before the reader reads its drop figure.
constexpr int QUIET_MS = 20;
// During a burst the reader lets datagrams gather in the system's queue this long before it reads
// again. The replies of a fleet come a few tens of microseconds apart, and waking for each one
// costs more than everything else done with it; at the rate a gigabit link can bring status
// replies, this is about a hundred datagrams, a small part of even a stock receive buffer.
constexpr auto GATHER_PAUSE = std::chrono::microseconds(250);
// Chunks kept for the next hand-over once their datagrams are handed over: enough for the few
// milliseconds of a burst gathered between two hand-overs.
constexpr size_t SPARE_CHUNKS = 4;

#ifdef Q_OS_WIN
using NativeSocket = SOCKET;
#else
using NativeSocket = int;
#endif

struct Bound
{
    bool ok = false;
    int granted = 0;
    uint16_t port = 0;
};

} // namespace

// The reader thread and what stops it. Qt binds the socket (the same bind on every platform as
// the rest of the program's sockets), but never reads it: no event loop runs on the reader
// thread, which waits and reads with the system's calls directly. A Qt event loop there costs
// several system calls per datagram, too slow to empty the system's queue during a burst on a
// busy processor.
//
// Stopping wakes the wait rather than closing the socket under a thread that may be inside a call
// on it: on Linux, where the reader waits inside its read, by shutting the socket's reading down;
// on other systems through a pipe.
struct CQNReceiveSocket::Reader
{
    std::atomic<bool> stop{false};
#ifndef Q_OS_WIN
    int wakeRead = -1;
    int wakeWrite = -1;
#endif
#ifdef Q_OS_LINUX
    // The socket while the reader thread has it open; guarded, so a stop never shuts down a
    // descriptor the system has handed out again.
    std::mutex socketMutex;
    int openSocket = -1;
#endif
    QThread* thread = nullptr;
    // Datagrams the system dropped on this socket because its queue was full, as far as told.
    std::atomic<uint64_t> systemDrops{0};

    ~Reader()
    {
        if (thread != nullptr) {
            stop = true;
#ifdef Q_OS_LINUX
            {
                const std::lock_guard lock(socketMutex);
                if (openSocket >= 0) {
                    // Wakes a read waiting for the first datagram; it returns at once from then on.
                    ::shutdown(openSocket, SHUT_RD);
                }
            }
#endif
#ifndef Q_OS_WIN
            const char byte = 0;
            while (::write(wakeWrite, &byte, 1) < 0 && errno == EINTR) {
            }
#endif
            thread->wait();
            delete thread;
        }
#ifndef Q_OS_WIN
        for (const int fd : {wakeRead, wakeWrite}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
#endif
    }

    enum class Woken { Data, Quiet, Stop };

    // Waits until the socket has data, or the reader is asked to stop, or (with `quietMs` not
    // negative) nothing has come for that long.
    Woken Wait(NativeSocket socket, [[maybe_unused]] int quietMs) const
    {
#ifdef Q_OS_WIN
        return WaitForDatagram(socket, stop) ? Woken::Data : Woken::Stop;
#else
        while (!stop) {
            std::array<pollfd, 2> entries{{{socket, POLLIN, 0}, {wakeRead, POLLIN, 0}}};
            const int ready = ::poll(entries.data(), entries.size(), quietMs);
            if (ready < 0 && errno != EINTR) {
                return Woken::Stop;
            }
            if ((entries[1].revents != 0) || (entries[0].revents & POLLNVAL) != 0) {
                return Woken::Stop;
            }
            if (ready > 0) {
                return Woken::Data;
            }
            if (ready == 0) {
                return Woken::Quiet;
            }
        }
        return Woken::Stop;
#endif
    }

    void NoteSystemDrops(uint64_t count)
    {
        uint64_t known = systemDrops.load();
        while (count > known && !systemDrops.compare_exchange_weak(known, count)) {
        }
    }

    // Asks the system to count the datagrams it drops for want of queue space, and to tell with
    // every datagram read; and to tell the adapter each datagram arrived on, since one socket
    // takes the replies of every adapter.
    static void CountDrops([[maybe_unused]] NativeSocket socket)
    {
#ifdef Q_OS_LINUX
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
        ::setsockopt(socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
#elif defined(Q_OS_WIN)
        AskForArrivalAdapter(socket);
#endif
    }

    // The count a datagram carries is the one when it was queued, so drops at the end of a burst,
    // after the last datagram the queue took, show only in the socket's own figure. Read once the
    // socket has gone quiet: every drop needs a full queue, so none can hide behind this reading.
    void SettleDrops([[maybe_unused]] NativeSocket socket)
    {
#ifdef Q_OS_LINUX
        std::array<uint32_t, SK_MEMINFO_VARS> memory{};
        socklen_t length = sizeof memory;
        if (::getsockopt(socket, SOL_SOCKET, SO_MEMINFO, memory.data(), &length) == 0 &&
            length > SK_MEMINFO_DROPS * sizeof(uint32_t)) {
            NoteSystemDrops(memory[SK_MEMINFO_DROPS]);
        }
#endif
    }

    // Reads what is waiting, up to a batch, into `read`, and returns how many were read: 0 when
    // nothing is. On Linux `wait` waits for the first datagram, as long as the socket's receive
    // timeout allows; the result is then the number read, or -1 with errno set.
    int ReadBatch(NativeSocket socket, [[maybe_unused]] bool wait = false)
    {
        // Longer datagrams are cut to the buffer; the system discards the rest.
#ifdef Q_OS_LINUX
        // One call for everything waiting: the reader must outpace a burst on a busy processor.
        std::array<mmsghdr, READ_BATCH> headers{};
        std::array<iovec, READ_BATCH> vectors{};
        for (size_t i = 0; i < headers.size(); ++i) {
            vectors[i] = {buffers[i].data(), buffers[i].size()};
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
            headers[i].msg_hdr.msg_control = controls[i].data();
            headers[i].msg_hdr.msg_controllen = controls[i].size();
        }
        int count = -1;
        do {
            count = ::recvmmsg(socket, headers.data(), static_cast<unsigned>(headers.size()),
                               wait ? MSG_WAITFORONE : MSG_DONTWAIT, nullptr);
        } while (count < 0 && errno == EINTR && !stop);
        for (int i = 0; i < count; ++i) {
            msghdr& header = headers[static_cast<size_t>(i)].msg_hdr;
            ReadDatagram& datagram = read[static_cast<size_t>(i)];
            datagram = {buffers[static_cast<size_t>(i)].data(), headers[static_cast<size_t>(i)].msg_len};
            // The system's drop count so far rides along once it is not zero.
            for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL &&
                    c->cmsg_len >= CMSG_LEN(sizeof(uint32_t))) {
                    uint32_t dropped = 0;
                    std::memcpy(&dropped, CMSG_DATA(c), sizeof dropped);
                    NoteSystemDrops(dropped);
                } else if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO &&
                           c->cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
                    in_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(c), sizeof info);
                    datagram.interfaceIndex = static_cast<uint32_t>(info.ipi_ifindex);
                }
            }
        }
        return count;
#else
        size_t count = 0;
        while (count < READ_BATCH) {
            char* const into = buffers[count].data();
            uint32_t interfaceIndex = 0;
#ifdef Q_OS_WIN
            const std::ptrdiff_t length =
                ReadWaitingDatagram(socket, into, buffers[count].size(), &interfaceIndex);
#else
            const ssize_t length = ::recv(socket, into, buffers[count].size(), MSG_DONTWAIT);
            if (length < 0 && errno == EINTR) {
                continue;
            }
#endif
            if (length < 0) {
                // Nothing more waiting, or an error the next wait reports again.
                break;
            }
            read[count++] = {into, static_cast<size_t>(length), interfaceIndex};
        }
        return static_cast<int>(count);
#endif
    }

#ifdef Q_OS_LINUX
    // Waits inside the read itself: one system call per wake-up, as few as the plainest receiver
    // makes, and the first datagram after a quiet spell is read at once. After a read that did
    // not fill a batch it pauses a moment, so a burst is read a dozen or so datagrams per
    // wake-up instead of one. The receive timeout is on only while a burst may still be coming,
    // so an idle socket costs nothing; when it runs out, the socket has gone quiet and its drop
    // figure is read.
    void ReadUntilStopped(NativeSocket socket, const std::function<void(std::span<const ReadDatagram>)>& enqueue)
    {
        {
            const std::lock_guard lock(socketMutex);
            openSocket = socket;
        }
        // Qt opens its sockets non-blocking; Qt never reads this one.
        ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) & ~O_NONBLOCK);
        bool settled = true;
        while (!stop) {
            const int count = ReadBatch(socket, true);
            if (stop) {
                break; // what the stop itself woke is not a datagram
            }
            if (count > 0) {
                if (settled) {
                    SetQuietTimeout(socket, QUIET_MS);
                    settled = false;
                }
                enqueue(std::span(read.data(), static_cast<size_t>(count)));
                if (static_cast<size_t>(count) < READ_BATCH) {
                    std::this_thread::sleep_for(GATHER_PAUSE);
                }
            } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !settled) {
                SettleDrops(socket);
                SetQuietTimeout(socket, 0);
                settled = true;
            } else if (count < 0 && errno != EINTR) {
                break; // a failing socket; the old wait ended here too
            }
        }
        const std::lock_guard lock(socketMutex);
        openSocket = -1;
    }

    static void SetQuietTimeout(NativeSocket socket, int milliseconds)
    {
        const timeval timeout{0, milliseconds * 1000};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
#endif

    std::array<std::array<char, DATAGRAM_BUFFER_SIZE>, READ_BATCH> buffers;
    std::array<ReadDatagram, READ_BATCH> read{};
#ifdef Q_OS_LINUX
    std::array<std::array<char, CMSG_SPACE(sizeof(uint32_t)) + CMSG_SPACE(sizeof(in_pktinfo))>, READ_BATCH>
        controls;
#endif
};

// Datagrams waiting for hand-over, one after another, each behind its length and the number of
// the adapter it arrived on.
struct CQNReceiveSocket::Chunk
{
    static constexpr size_t BYTES = 64 * 1024;
    using Length = uint16_t;
    static_assert(DATAGRAM_BUFFER_SIZE <= UINT16_MAX);
    static constexpr size_t HEADER = sizeof(Length) + sizeof(uint32_t);

    size_t used = 0;
    size_t datagrams = 0;
    std::array<uint8_t, BYTES> bytes;

    bool Fits(size_t length) const { return used + HEADER + length <= BYTES; }
    void Append(const ReadDatagram& datagram)
    {
        const auto length = static_cast<Length>(datagram.length);
        std::memcpy(bytes.data() + used, &length, sizeof length);
        std::memcpy(bytes.data() + used + sizeof length, &datagram.interfaceIndex, sizeof(uint32_t));
        std::memcpy(bytes.data() + used + HEADER, datagram.data, length);
        used += HEADER + length;
        ++datagrams;
    }
    // Points at the datagram at `at` and returns the offset of the next one.
    size_t Read(size_t at, const uint8_t*& datagram, size_t& length, uint32_t& interfaceIndex) const
    {
        Length stored = 0;
        std::memcpy(&stored, bytes.data() + at, sizeof stored);
        std::memcpy(&interfaceIndex, bytes.data() + at + sizeof stored, sizeof interfaceIndex);
        datagram = bytes.data() + at + HEADER;
        length = stored;
        return at + HEADER + stored;
    }
};

CQNReceiveSocket::CQNReceiveSocket(QObject* parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    connect(&m_pause, &QTimer::timeout, this, &CQNReceiveSocket::DeliverPending);
}

CQNReceiveSocket::~CQNReceiveSocket()
{
    Close();
}

bool CQNReceiveSocket::Open(uint16_t port, int receiveBufferBytes)
{
    Close();
    auto reader = std::make_unique<Reader>();
#ifndef Q_OS_WIN
    int wake[2] = {-1, -1};
    if (::pipe(wake) != 0) {
        return false;
    }
    reader->wakeRead = wake[0];
    reader->wakeWrite = wake[1];
    for (const int fd : wake) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
#endif

    // Shared, so the thread may still be inside set_value when Open returns.
    const auto bound = std::make_shared<std::promise<Bound>>();
    std::future<Bound> result = bound->get_future();
    Reader* const state = reader.get();
    reader->thread = QThread::create([this, state, port, receiveBufferBytes, bound] {
        // Made, used and destroyed on this thread only.
        QUdpSocket socket;
        if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), port)) {
            bound->set_value({});
            return;
        }
        const auto native = static_cast<NativeSocket>(socket.socketDescriptor());
        Reader::CountDrops(native);
        bound->set_value({true, RaiseReceiveBuffer(socket, receiveBufferBytes), socket.localPort()});
#ifdef Q_OS_LINUX
        state->ReadUntilStopped(native, [this](std::span<const ReadDatagram> batch) { Enqueue(batch); });
#else
        // Reading the socket's drop figure after every wake-up would cost a system call per
        // datagram of a burst; once the socket has been quiet for a moment is soon enough.
        bool settled = true;
        for (;;) {
            const Reader::Woken woken = state->Wait(native, settled ? -1 : QUIET_MS);
            if (woken == Reader::Woken::Stop) {
                break;
            }
            if (woken == Reader::Woken::Quiet) {
                state->SettleDrops(native);
                settled = true;
                continue;
            }
            settled = false;
            size_t count = 0;
            do {
                count = static_cast<size_t>(state->ReadBatch(native));
                Enqueue(std::span(state->read.data(), count));
            } while (count == READ_BATCH && !state->stop);
        }
#endif
    });
    reader->thread->setObjectName(QStringLiteral("quarnel-receive"));
    // Where the system lets an ordinary user raise a thread's priority, the reader gets ahead of
    // the dispatching thread; elsewhere this changes nothing.
    reader->thread->start(QThread::HighestPriority);

    const Bound opened = result.get();
    if (!opened.ok) {
        return false; // the thread has ended; the reader's destructor joins it
    }
    m_reader = std::move(reader);
    m_queueDrops = 0;
    m_grantedBuffer = opened.granted;
    m_localPort = opened.port;
    return true;
}

void CQNReceiveSocket::Close()
{
    m_reader.reset();
    m_grantedBuffer = 0;
    m_localPort = 0;
}

uint64_t CQNReceiveSocket::DroppedDatagrams() const
{
    return m_queueDrops.load() + (m_reader ? m_reader->systemDrops.load() : 0);
}

void CQNReceiveSocket::SetHandler(Handler handler)
{
    m_handler = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
}

void CQNReceiveSocket::Enqueue(std::span<const ReadDatagram> datagrams)
{
    if (datagrams.empty()) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    for (const ReadDatagram& datagram : datagrams) {
        if (m_pendingDatagrams >= MAX_QUEUED_DATAGRAMS) {
            ++m_queueDrops;
            continue;
        }
        const size_t length = std::min(datagram.length, DATAGRAM_BUFFER_SIZE);
        if (m_pending.empty() || !m_pending.back()->Fits(length)) {
            m_pending.push_back(SpareChunkLocked());
        }
        m_pending.back()->Append({datagram.data, length, datagram.interfaceIndex});
        ++m_pendingDatagrams;
    }
    QueueDeliveryLocked();
}

std::unique_ptr<CQNReceiveSocket::Chunk> CQNReceiveSocket::SpareChunkLocked()
{
    if (m_spareChunks.empty()) {
        return std::make_unique<Chunk>();
    }
    std::unique_ptr<Chunk> chunk = std::move(m_spareChunks.back());
    m_spareChunks.pop_back();
    chunk->used = 0;
    chunk->datagrams = 0;
    return chunk;
}

void CQNReceiveSocket::QueueDeliveryLocked()
{
    if (!m_pending.empty() && !m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(this, &CQNReceiveSocket::DeliverPending, Qt::QueuedConnection);
    }
}

bool CQNReceiveSocket::TakeNext(const uint8_t*& datagram, size_t& length, uint32_t& interfaceIndex)
{
    // One lock per chunk, not per datagram: the chunk taken is the event loop's thread's alone.
    while (!m_handing || m_handingAt == m_handing->used) {
        std::unique_ptr<Chunk> spent = std::move(m_handing);
        const std::lock_guard lock(m_mutex);
        if (spent && m_spareChunks.size() < SPARE_CHUNKS) {
            m_spareChunks.push_back(std::move(spent));
        }
        if (m_pending.empty()) {
            return false;
        }
        m_handing = std::move(m_pending.front());
        m_pending.pop_front();
        m_pendingDatagrams -= m_handing->datagrams;
        m_handingAt = 0;
    }
    // Read where it lies: the chunk goes back for reuse only at the next call, after the handler
    // has returned.
    m_handingAt = m_handing->Read(m_handingAt, datagram, length, interfaceIndex);
    return true;
}

void CQNReceiveSocket::DeliverPending()
{
    if (m_handingOver) {
        // Inside a handler that runs an event loop: the running hand-over takes the rest once the
        // handler returns, and the chunk it reads from stays as it is until then.
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_deliveryQueued = false;
    }
    const uint8_t* datagram = nullptr;
    size_t length = 0;
    uint32_t interfaceIndex = 0;
    if (!TakeNext(datagram, length, interfaceIndex)) {
        return;
    }
    // The reader need not wake anyone while this hand-over runs: it takes what arrives meanwhile.
    {
        const std::lock_guard lock(m_mutex);
        m_deliveryQueued = true;
    }

    const QPointer<CQNReceiveSocket> alive(this);
    std::shared_ptr<const Handler> handler;
    m_handingOver = true;
    do {
        if (handler != m_handler) {
            handler = m_handler;
        }
        if (handler && *handler) {
            (*handler)(datagram, length, interfaceIndex);
        }
    } while (alive && TakeNext(datagram, length, interfaceIndex));
    if (!alive) {
        return;
    }
    m_handingOver = false;
    // More of a burst is probably on its way: gather it for a while instead of being woken for
    // each datagram. A pause that finds nothing ends the gathering.
    const std::lock_guard lock(m_mutex);
    m_deliveryQueued = true;
    m_pause.start(HAND_OVER_PAUSE_MS);
}

} // namespace quarnel
