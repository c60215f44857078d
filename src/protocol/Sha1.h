/*
 * Declares the SHA-1 interface: a context holding the chaining state, the byte count and a
 * buffered partial block, driven by Sha1Init, Sha1Update and Sha1Final, or by Sha1 in one call.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarnel {

inline constexpr size_t SHA1_SIZE = 20;
inline constexpr size_t SHA1_BLOCK_SIZE = 64;

struct Sha1Context
{
    uint32_t h[5];
    uint64_t length; // bytes hashed so far
    uint8_t block[SHA1_BLOCK_SIZE];
    size_t used; // bytes waiting in block
};

void Sha1Init(Sha1Context& context);
void Sha1Update(Sha1Context& context, const uint8_t* data, size_t length);
void Sha1Final(Sha1Context& context, uint8_t digest[SHA1_SIZE]);
void Sha1(const uint8_t* data, size_t length, uint8_t digest[SHA1_SIZE]);

} // namespace quarnel
