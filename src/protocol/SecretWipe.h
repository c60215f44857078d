#pragma once

#include <cstddef>
#include <string>

namespace quarnel {

// Overwrites memory that held a password, an access code or a key before it is released, in a way
// the optimiser may not drop.
inline void SecretWipe(void* data, size_t length)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = 0;
    }
}

inline void SecretWipe(std::string& text)
{
    SecretWipe(text.data(), text.size());
    text.clear();
}

} // namespace quarnel
