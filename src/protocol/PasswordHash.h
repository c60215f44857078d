#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The 20-byte password hash of v2 gateways: bytes 0-15 key slot 2, bytes 16-19 the check value
// a gateway publishes. Twenty zero bytes stand for "no password".

namespace quarnel {

inline constexpr size_t PASSWORD_HASH_SIZE = 20;
inline constexpr size_t PASSWORD_HASH_KEY_SIZE = 16;
inline constexpr size_t PASSWORD_HASH_CHECK_OFFSET = 16;

// text: Windows-1252 bytes. Trailing white space is ignored; an empty remainder gives 20 zero
// bytes, otherwise SHA-1 of the text followed by the fixed salt.
void PasswordHash(const char* text, size_t length, uint8_t out[PASSWORD_HASH_SIZE]);

inline void PasswordHash(std::string_view text, uint8_t out[PASSWORD_HASH_SIZE])
{
    PasswordHash(text.data(), text.size(), out);
}

} // namespace quarnel
