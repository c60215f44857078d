#include "shell/SingleInstance.h"

#include "shell/InstanceName.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

namespace quarnel {

namespace {

const QByteArray RAISE_REQUEST = QByteArrayLiteral("raise\n");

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
    return QDir(m_directory).filePath(QStringLiteral("quarnel.lock"));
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
    QDir().mkpath(m_directory);
    m_lock = std::make_unique<QLockFile>(LockPath());
    // A lock left by a crashed process is detected by its process id and taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        AskRunningInstanceToRaise(timeoutMs);
        return false;
    }

    // The socket file may be a leftover of a crashed instance; we own the lock, so it is stale.
    QLocalServer::removeServer(ServerPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    // Without the socket we still run; later starts then end without raising us.
    m_server->listen(ServerPath());
    return true;
}

bool SingleInstance::AskRunningInstanceToRaise(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(ServerPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return false; // the first instance is still starting, or has no socket
    }
    socket.write(RAISE_REQUEST);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return written;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            // Only the one short request is understood; anything else closes the connection.
            if (socket->bytesAvailable() < RAISE_REQUEST.size() &&
                RAISE_REQUEST.startsWith(socket->peek(RAISE_REQUEST.size()))) {
                return; // the rest is on its way
            }
            if (socket->read(RAISE_REQUEST.size()) == RAISE_REQUEST) {
                emit RaiseRequested();
            }
            socket->disconnectFromServer();
        });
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
