#include "protocol/SecureRandom.h"

#include <cstdint>

#if defined(_WIN32)
// bcrypt.h needs the types windows.h defines.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#include <climits>
#else
#include <cerrno>
#include <sys/random.h>
#endif

namespace quarnel {

bool SecureRandomFill(void* data, size_t length)
{
    auto* bytes = static_cast<uint8_t*>(data);
    if (bytes == nullptr) {
        return length == 0;
    }
#if defined(_WIN32)
    while (length > 0) {
        const auto chunk = static_cast<ULONG>(length < ULONG_MAX ? length : ULONG_MAX);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            return false;
        }
        bytes += chunk;
        length -= chunk;
    }
    return true;
#else
    // Blocks only until the kernel's pool is first seeded at boot; a signal or a short read
    // (possible above 256 bytes) just asks again for the rest.
    while (length > 0) {
        const ssize_t got = getrandom(bytes, length, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += got;
        length -= static_cast<size_t>(got);
    }
    return true;
#endif
}

} // namespace quarnel
