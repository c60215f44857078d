#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace quarnel {

// Overwrites memory that held a password, an access code, a key or a cipher's working state before
// it goes out of scope or is released, in a way the optimiser may not drop as a dead store.
inline void SecretWipe(void* data, size_t length)
{
    if (data == nullptr || length == 0) {
        return;
    }
#if defined(__GNUC__) || defined(__clang__)
    std::memset(data, 0, length);
    // The compiler must assume the zeros are read here, so it keeps the memset.
    __asm__ __volatile__("" : : "r"(data) : "memory");
#else
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = 0;
    }
#endif
}

inline void SecretWipe(std::string& text)
{
    SecretWipe(text.data(), text.size());
    text.clear();
}

} // namespace quarnel
