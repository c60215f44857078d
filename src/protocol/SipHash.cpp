/*
 * Computes SipHash-2-4. The 16-byte key is mixed into four state words, and each 8-byte
 * little-endian input word goes through two rounds. A final word carries the length and the
 * remaining bytes, and four more rounds give the 64-bit result, which the second overload writes
 * out little-endian.
 */
#include "protocol/SipHash.h"

#include "protocol/SecretWipe.h"

#include <bit>
#include <cstring>

namespace quarnel {
namespace {

inline uint64_t Rotl(uint64_t v, int n)
{
    return (v << n) | (v >> (64 - n));
}

// Words are little-endian whatever the host; memcpy keeps unaligned loads legal and cheap.
inline uint64_t LoadLe64(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) {
            v = v << 8 | p[i];
        }
        return v;
    }
}

struct SipState
{
    uint64_t v0, v1, v2, v3;

    inline void Round()
    {
        v0 += v1;
        v1 = Rotl(v1, 13);
        v1 ^= v0;
        v0 = Rotl(v0, 32);
        v2 += v3;
        v3 = Rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotl(v1, 17);
        v1 ^= v2;
        v2 = Rotl(v2, 32);
    }

    // Two rounds per message word, the 2 in SipHash-2-4.
    inline void Compress(uint64_t m)
    {
        v3 ^= m;
        Round();
        Round();
        v0 ^= m;
    }
};

} // namespace

uint64_t SipHash24(const uint8_t key[SIPHASH_KEY_SIZE], const uint8_t* data, size_t length)
{
    const uint64_t k0 = LoadLe64(key);
    const uint64_t k1 = LoadLe64(key + 8);
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
               k1 ^ 0x7465646279746573ULL};

    // Example: length 11 gives whole 8 and left 3, so the last word holds bytes 8 to 10 low and 11
    // in its top byte. Only the length modulo 256 is kept there.
    const size_t whole = length & ~static_cast<size_t>(7);
    for (size_t i = 0; i < whole; i += 8) {
        s.Compress(LoadLe64(data + i));
    }
    uint64_t last = static_cast<uint64_t>(length & 0xFF) << 56;
    const size_t left = length - whole;
    for (size_t i = 0; i < left; ++i) {
        last |= static_cast<uint64_t>(data[whole + i]) << (8 * i);
    }
    s.Compress(last);

    // Four finishing rounds, the 4 in SipHash-2-4.
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) {
        s.Round();
    }
    const uint64_t result = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    // The state is keyed: whoever reads it afterwards could forge codes.
    SecretWipe(&s, sizeof s);
    return result;
}

void SipHash24(const uint8_t key[SIPHASH_KEY_SIZE], const uint8_t* data, size_t length,
               uint8_t out[SIPHASH_SIZE])
{
    const uint64_t h = SipHash24(key, data, length);
    for (size_t i = 0; i < SIPHASH_SIZE; ++i) {
        out[i] = static_cast<uint8_t>(h >> (8 * i));
    }
}

} // namespace quarnel
