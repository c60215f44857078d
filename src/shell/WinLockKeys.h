#pragma once

// The lock keys' states as Windows keeps them for the calling thread. Free of Qt.

#ifdef _WIN32

namespace quarnel {

struct LockKeyStates
{
    bool capsLock = false;
    bool numLock = false;
};

// The states as of the input message the thread is handling (or the last one it took).
LockKeyStates ReadLockKeyStates();

} // namespace quarnel

#endif // _WIN32
