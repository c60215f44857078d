#include "protocol/Rabbit.h"

#include <cstring>

namespace quarnel {
namespace {

// Keystream is produced and applied in chunks of this size (96 blocks) from a stack buffer.
constexpr size_t kChunk = 1536;

constexpr uint32_t kA[8] = {0x4D34D34D, 0xD34D34D3, 0x34D34D34, 0x4D34D34D,
                            0xD34D34D3, 0x34D34D34, 0x4D34D34D, 0xD34D34D3};

inline uint32_t Rotl(uint32_t v, int n)
{
    return (v << n) | (v >> (32 - n));
}

inline uint32_t LoadLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t G(uint32_t x, uint32_t c)
{
    const uint64_t sum = static_cast<uint32_t>(x + c);
    const uint64_t square = sum * sum;
    return static_cast<uint32_t>(square ^ (square >> 32));
}

void NextState(RabbitState& s)
{
    uint32_t carry = s.carry;
    for (int j = 0; j < 8; ++j) {
        const uint64_t t = static_cast<uint64_t>(s.c[j]) + kA[j] + carry;
        s.c[j] = static_cast<uint32_t>(t);
        carry = static_cast<uint32_t>(t >> 32);
    }
    s.carry = carry;

    uint32_t g[8];
    for (int j = 0; j < 8; ++j) {
        g[j] = G(s.x[j], s.c[j]);
    }
    s.x[0] = g[0] + Rotl(g[7], 16) + Rotl(g[6], 16);
    s.x[1] = g[1] + Rotl(g[0], 8) + g[7];
    s.x[2] = g[2] + Rotl(g[1], 16) + Rotl(g[0], 16);
    s.x[3] = g[3] + Rotl(g[2], 8) + g[1];
    s.x[4] = g[4] + Rotl(g[3], 16) + Rotl(g[2], 16);
    s.x[5] = g[5] + Rotl(g[4], 8) + g[3];
    s.x[6] = g[6] + Rotl(g[5], 16) + Rotl(g[4], 16);
    s.x[7] = g[7] + Rotl(g[6], 8) + g[5];
}

inline void ExtractBlock(const RabbitState& s, uint8_t* out)
{
    StoreLe32(out + 0, s.x[0] ^ (s.x[5] >> 16) ^ (s.x[3] << 16));
    StoreLe32(out + 4, s.x[2] ^ (s.x[7] >> 16) ^ (s.x[5] << 16));
    StoreLe32(out + 8, s.x[4] ^ (s.x[1] >> 16) ^ (s.x[7] << 16));
    StoreLe32(out + 12, s.x[6] ^ (s.x[3] >> 16) ^ (s.x[1] << 16));
}

} // namespace

void RabbitKeySetup(RabbitState& s, const uint8_t key[RABBIT_KEY_SIZE])
{
    const uint32_t k0 = LoadLe32(key);
    const uint32_t k1 = LoadLe32(key + 4);
    const uint32_t k2 = LoadLe32(key + 8);
    const uint32_t k3 = LoadLe32(key + 12);

    s.x[0] = k0;
    s.x[2] = k1;
    s.x[4] = k2;
    s.x[6] = k3;
    s.x[1] = (k3 << 16) | (k2 >> 16);
    s.x[3] = (k0 << 16) | (k3 >> 16);
    s.x[5] = (k1 << 16) | (k0 >> 16);
    s.x[7] = (k2 << 16) | (k1 >> 16);

    s.c[0] = Rotl(k2, 16);
    s.c[2] = Rotl(k3, 16);
    s.c[4] = Rotl(k0, 16);
    s.c[6] = Rotl(k1, 16);
    s.c[1] = (k0 & 0xFFFF0000u) | (k1 & 0xFFFFu);
    s.c[3] = (k1 & 0xFFFF0000u) | (k2 & 0xFFFFu);
    s.c[5] = (k2 & 0xFFFF0000u) | (k3 & 0xFFFFu);
    s.c[7] = (k3 & 0xFFFF0000u) | (k0 & 0xFFFFu);

    s.carry = 0;
    for (int i = 0; i < 4; ++i) {
        NextState(s);
    }
    for (int j = 0; j < 8; ++j) {
        s.c[j] ^= s.x[(j + 4) & 7];
    }
}

void RabbitIvSetup(RabbitState& work, const RabbitState& keyed, const uint8_t iv[RABBIT_IV_SIZE])
{
    const uint32_t i0 = LoadLe32(iv);
    const uint32_t i2 = LoadLe32(iv + 4);
    const uint32_t i1 = (i0 >> 16) | (i2 & 0xFFFF0000u);
    const uint32_t i3 = (i2 << 16) | (i0 & 0x0000FFFFu);

    work = keyed;
    work.c[0] ^= i0;
    work.c[1] ^= i1;
    work.c[2] ^= i2;
    work.c[3] ^= i3;
    work.c[4] ^= i0;
    work.c[5] ^= i1;
    work.c[6] ^= i2;
    work.c[7] ^= i3;
    for (int i = 0; i < 4; ++i) {
        NextState(work);
    }
}

void RabbitProcess(RabbitState& state, const uint8_t* source, uint8_t* destination, size_t length)
{
    uint8_t keystream[kChunk];
    while (length > 0) {
        const size_t chunk = length < kChunk ? length : kChunk;
        for (size_t offset = 0; offset < chunk; offset += RABBIT_BLOCK_SIZE) {
            NextState(state);
            ExtractBlock(state, keystream + offset);
        }
        // Byte-wise XOR over a local buffer: the compiler vectorises it, and reading each
        // source byte before writing its destination keeps in-place use correct.
        for (size_t i = 0; i < chunk; ++i) {
            destination[i] = static_cast<uint8_t>(source[i] ^ keystream[i]);
        }
        source += chunk;
        destination += chunk;
        length -= chunk;
    }
}

} // namespace quarnel
