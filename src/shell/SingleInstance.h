#pragma once

#include <memory>
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace quarnel {

// Keeps one running instance per user. The first process holds a lock file in the user's runtime
// directory and listens on a local socket beside it; a later process finds the lock taken, asks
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

    // True when this process is the first: it now holds the lock and listens for requests.
    // False when another instance runs; that one has been asked to raise its window (when it
    // could be reached within timeoutMs).
    bool Claim(int timeoutMs = 2000);

    QString LockPath() const;
    QString ServerPath() const;

signals:
    // A later start asked this instance to bring its main window to the front.
    void RaiseRequested();

private:
    void OnNewConnection();
    bool AskRunningInstanceToRaise(int timeoutMs) const;

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

// Shows the window, restored when it was minimised, on top and active.
void BringToFront(class QWidget* window);

} // namespace quarnel
