#include "shell/SingleInstance.h"

#include "shell/InstanceLock.h"
#include "shell/InstanceName.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace quarnel {

namespace {

const QByteArray RAISE_REQUEST = QByteArrayLiteral("raise\n");
constexpr int RETRY_PAUSE_MS = 50;
constexpr int LISTEN_CHECK_MS = 1000;

} // namespace

SingleInstance::SingleInstance(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultDirectory()
{
#ifdef Q_OS_WIN
    // The runtime location there is the user's home folder itself; keep the lock in the
    // program's own per-user folder.
    constexpr auto PER_USER = QStandardPaths::AppLocalDataLocation;
#else
    constexpr auto PER_USER = QStandardPaths::RuntimeLocation;
#endif
    QString directory = QStandardPaths::writableLocation(PER_USER);
    if (directory.isEmpty()) {
        directory = QDir::tempPath();
    }
    return directory;
}

QString SingleInstance::LockPath() const
{
    return InstanceLock(m_directory).Name();
}

QString SingleInstance::ServerPath() const
{
#ifdef Q_OS_WIN
    constexpr auto RULES = LocalSocketRules::Windows;
#else
    constexpr auto RULES = LocalSocketRules::Unix;
#endif
    return QString::fromStdString(InstanceServerName(QDir(m_directory).path().toStdString(), RULES));
}

bool SingleInstance::Claim(int timeoutMs)
{
    m_problem.clear();
    if (!QDir().mkpath(m_directory)) {
        m_problem = QStringLiteral("Quarnel kan ikke starte, fordi mappen %1 ikke kan oprettes.")
                        .arg(QDir::toNativeSeparators(m_directory));
        return false;
    }
    m_lock = std::make_unique<InstanceLock>(m_directory);
    if (const InstanceLock::Outcome outcome = m_lock->TryTake(); outcome != InstanceLock::Outcome::Taken) {
        m_lock.reset();
        if (outcome == InstanceLock::Outcome::Failed) {
            m_problem = QStringLiteral("Quarnel kan ikke starte, fordi låsefilen %1 ikke kan oprettes.")
                            .arg(QDir::toNativeSeparators(LockPath()));
        } else if (!AskRunningInstanceToRaise(timeoutMs)) {
            m_problem = QStringLiteral("Quarnel kører allerede, men svarer ikke. Luk det kørende Quarnel, "
                                       "og start programmet igen.");
        }
        return false;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(MAX_CONNECTIONS);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    // Without the socket we still run; later starts then cannot raise us until it is back.
    Listen();
    // The server closes itself, and removes its socket file, when accepting fails (for want of
    // descriptors, say); later starts would then find no one to ask. It comes back on its own.
    m_listenCheck = new QTimer(this);
    m_listenCheck->setInterval(LISTEN_CHECK_MS);
    connect(m_listenCheck, &QTimer::timeout, this, &SingleInstance::Listen);
    m_listenCheck->start();
    return true;
}

void SingleInstance::Listen()
{
    if (m_server->isListening()) {
        return;
    }
    // The socket file may be a leftover of a crashed instance or of our own closed server; we own
    // the lock, so it is no one else's.
    QLocalServer::removeServer(ServerPath());
    m_server->listen(ServerPath());
}

bool SingleInstance::AskRunningInstanceToRaise(int timeoutMs) const
{
    // The first instance may be starting, or busy with connections that have not yet timed out.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(ServerPath());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        socket.abort();
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(RETRY_PAUSE_MS);
    }
    socket.write(RAISE_REQUEST);
    const bool written = socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(static_cast<int>(deadline.remainingTime()));
    }
    return written;
}

void SingleInstance::OnNewConnection()
{
    // Connections beyond the bound stay in the system's queue until a held one closes.
    while (m_connections < MAX_CONNECTIONS) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (socket == nullptr) {
            return;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this]() {
            --m_connections;
            QTimer::singleShot(0, this, &SingleInstance::OnNewConnection);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A connection that says nothing would hold a descriptor for good.
        QTimer::singleShot(IDLE_TIMEOUT_MS, socket, [socket]() {
            socket->abort();
            socket->deleteLater();
        });
        const auto readRequest = [this, socket]() {
            // Only the one short request is understood; anything else closes the connection.
            if (socket->bytesAvailable() < RAISE_REQUEST.size() &&
                RAISE_REQUEST.startsWith(socket->peek(RAISE_REQUEST.size()))) {
                return; // the rest is on its way
            }
            if (socket->read(RAISE_REQUEST.size()) == RAISE_REQUEST) {
                emit RaiseRequested();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        // A connection that waited in the queue may have sent its request already.
        if (socket->bytesAvailable() > 0) {
            readRequest();
        }
    }
}

void BringToFront(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quarnel
