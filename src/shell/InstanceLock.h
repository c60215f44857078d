#pragma once

#include <memory>
#include <QString>

class QLockFile;

namespace quarnel {

// Keeps a second instance from starting while this one lives, and never longer: whatever the
// first instance's end, a crash included, the next start is free to run.
//
// Windows: a named mutex in the user's session. The system frees it with the last handle, when
// the process ends. A lock file there would name a process id, and Windows soon hands that id to
// another process, even to the next start of this program.
// Elsewhere: a lock file naming the process, beside the instance's socket; one left by a process
// that no longer runs, or that cannot be read, is taken over.
class InstanceLock final
{
public:
    enum class Outcome
    {
        Taken,         // this process is the first
        HeldElsewhere, // another instance holds it
        Failed,        // the lock could not be made at all
    };

    // `directory`: the per-user folder of the instance (its lock file lives there; on Windows it
    // names the mutex).
    explicit InstanceLock(QString directory);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome TryTake();
    // The lock file's path (Windows: the mutex's name).
    QString Name() const;

private:
#ifdef Q_OS_WIN
    void* m_mutex = nullptr;
#else
    bool IsUnreadable() const;
    std::unique_ptr<QLockFile> m_file;
#endif
    QString m_directory;
};

} // namespace quarnel
