#include "shell/WinLockKeys.h"

#ifdef _WIN32

#include <windows.h>

namespace quarnel {

LockKeyStates ReadLockKeyStates()
{
    // The low bit is the toggle state; the high bit only says whether the key is held down.
    return {(::GetKeyState(VK_CAPITAL) & 1) != 0, (::GetKeyState(VK_NUMLOCK) & 1) != 0};
}

} // namespace quarnel

#endif // _WIN32
