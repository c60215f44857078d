#pragma once

#include <memory>
#include <QObject>
#include <QString>

class QLocalServer;
class QTimer;

namespace quarnel {

class InstanceLock;

// Keeps one running instance per user. The first process holds the instance's lock (InstanceLock)
// and listens on a local socket in the user's runtime directory; a later process finds the lock taken, asks
// the first through the socket to bring its window forward, and ends. Both the lock and the
// socket are private to the user, and an unrelated window can never be taken for ours.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // directory: where the lock and the socket live (the user's runtime directory by default).
    explicit SingleInstance(QString directory = DefaultDirectory(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString DefaultDirectory();

    // Connections that have not sent their request within this time are closed, and no more
    // than this many are held at once; the rest wait in the system's queue.
    static constexpr int IDLE_TIMEOUT_MS = 1000;
    static constexpr int MAX_CONNECTIONS = 8;

    // True when this process is the first: it now holds the lock and listens for requests. A lock
    // left behind by a process that no longer runs, or one that cannot be read, is taken over.
    // False when another instance runs and has been asked to raise its window, or when this
    // process cannot run at all; Problem() then says why.
    bool Claim(int timeoutMs = 2000);
    // Why Claim() returned false, for the user; empty when the running instance came forward.
    const QString& Problem() const { return m_problem; }

    QString LockPath() const;
    QString ServerPath() const;
    // Connections to the socket held right now.
    int OpenConnections() const { return m_connections; }

signals:
    // A later start asked this instance to bring its main window to the front.
    void RaiseRequested();

private:
    void Listen();
    void OnNewConnection();
    bool AskRunningInstanceToRaise(int timeoutMs) const;

    QString m_directory;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer* m_server = nullptr;
    QTimer* m_listenCheck = nullptr;
    int m_connections = 0;
    QString m_problem;
};

// Shows the window, restored when it was minimised, on top and active.
void BringToFront(class QWidget* window);

} // namespace quarnel
