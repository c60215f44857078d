#include "shell/InstanceLock.h"

#include "shell/InstanceName.h"

#include <QDir>
#include <QLockFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace quarnel {

#ifdef Q_OS_WIN

InstanceLock::InstanceLock(QString directory) : m_directory(std::move(directory))
{}

InstanceLock::~InstanceLock()
{
    if (m_mutex != nullptr) {
        CloseHandle(static_cast<HANDLE>(m_mutex));
    }
}

QString InstanceLock::Name() const
{
    // The pipe's name rules fit a mutex too: no backslash, short, one per user, no user name shown.
    return QStringLiteral("Local\\") +
           QString::fromStdString(
               InstanceServerName(QDir(m_directory).path().toStdString(), LocalSocketRules::Windows));
}

InstanceLock::Outcome InstanceLock::TryTake()
{
    if (m_mutex != nullptr) {
        return Outcome::Taken;
    }
    const std::wstring name = Name().toStdWString();
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        // Another user's object of that name: not ours to share, but nothing of ours runs either.
        return GetLastError() == ERROR_ACCESS_DENIED ? Outcome::HeldElsewhere : Outcome::Failed;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Outcome::HeldElsewhere;
    }
    m_mutex = mutex;
    return Outcome::Taken;
}

#else

namespace {

constexpr int LOCK_WRITE_GRACE_MS = 100;

} // namespace

InstanceLock::InstanceLock(QString directory) : m_directory(std::move(directory))
{}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::Name() const
{
    return QDir(m_directory).filePath(QStringLiteral("quarnel.lock"));
}

InstanceLock::Outcome InstanceLock::TryTake()
{
    m_file = std::make_unique<QLockFile>(Name());
    // A lock left by a crashed process is detected by its process id and taken over.
    m_file->setStaleLockTime(0);
    if (m_file->tryLock(0)) {
        return Outcome::Taken;
    }
    // An empty or damaged lock (a crash or a full disk while it was written) names no owner, so
    // no running instance can be behind it.
    if (m_file->error() == QLockFile::LockFailedError && IsUnreadable()) {
        m_file->removeStaleLockFile();
        if (m_file->tryLock(0)) {
            return Outcome::Taken;
        }
    }
    const QLockFile::LockError error = m_file->error();
    m_file.reset();
    return error == QLockFile::LockFailedError ? Outcome::HeldElsewhere : Outcome::Failed;
}

bool InstanceLock::IsUnreadable() const
{
    // A lock that another start is creating right now is empty for a moment; only one that stays
    // unreadable is damaged.
    for (int attempt = 0; attempt < 2; ++attempt) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_file->getLockInfo(&pid, &host, &application)) {
            return false;
        }
        if (attempt == 0) {
            QThread::msleep(LOCK_WRITE_GRACE_MS);
        }
    }
    return true;
}

#endif

} // namespace quarnel
