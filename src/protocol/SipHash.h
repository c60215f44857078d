#pragma once

#include <cstddef>
#include <cstdint>

// SipHash-2-4: the key is two little-endian 64-bit words, the result is written little-endian.

namespace quarnel {

inline constexpr size_t SIPHASH_KEY_SIZE = 16;
inline constexpr size_t SIPHASH_SIZE = 8;

uint64_t SipHash24(const uint8_t key[SIPHASH_KEY_SIZE], const uint8_t* data, size_t length);
void SipHash24(const uint8_t key[SIPHASH_KEY_SIZE], const uint8_t* data, size_t length,
               uint8_t out[SIPHASH_SIZE]);

} // namespace quarnel
