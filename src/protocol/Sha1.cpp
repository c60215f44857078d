/*
 * Computes SHA-1 digests, either streamed through Sha1Init, any number of Sha1Update calls and one
 * Sha1Final, or in a single call with Sha1. Update buffers input into 64-byte blocks and feeds
 * each full block to Compress, which runs the eighty rounds on the five-word state. Final pads the
 * input, appends its bit length and writes the digest big-endian. Message schedules and the
 * finished context are wiped, since the input may be a password.
 */
#include "protocol/Sha1.h"

#include "protocol/SecretWipe.h"

#include <cstring>

namespace quarnel {
namespace {

inline uint32_t Rotl(uint32_t v, int n)
{
    // n must lie in 1..31; the callers pass 1, 5 and 30, while n = 0 would shift a 32-bit value by
    // 32.
    return (v << n) | (v >> (32 - n));
}

inline uint32_t LoadBe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// Round functions and constants of the four groups of twenty rounds.
template <int Group> inline uint32_t F(uint32_t b, uint32_t c, uint32_t d)
{
    if constexpr (Group == 0) {
        // Group 0 picks c or d bit by bit as b says, group 2 takes the majority, and groups 1 and
        // 3 use parity.
        return d ^ (b & (c ^ d));
    } else if constexpr (Group == 2) {
        return (b & c) + (d & (b ^ c)); // the two terms share no bit, so + is |
    } else {
        return b ^ c ^ d;
    }
}

constexpr uint32_t kK[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};

// Message schedule word i, kept in a rolling window of sixteen words.
inline uint32_t W(uint32_t* w, int i)
{
    if (i < 16) {
        return w[i];
    }
    // Taken modulo 16, the four indices are i-3, i-8, i-14 and i-16. For i = 16 it XORs w[13],
    // w[8], w[2] and w[0], then overwrites w[0], which is no longer needed. Words must therefore
    // be requested in order from 0.
    const uint32_t word = Rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    w[i & 15] = word;
    return word;
}

// One round without moving the five words around: the callers rotate the argument order.
template <int Group>
inline void Round(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t word)
{
    // Adds into e what SHA-1 makes the new first word, and rotates b into the new third word; the
    // next call's argument order shifts the other roles.
    e += Rotl(a, 5) + F<Group>(b, c, d) + kK[Group] + word;
    b = Rotl(b, 30);
}

template <int Group>
inline void Rounds(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t* w)
{
#if defined(__GNUC__)
#pragma GCC unroll 4 // fully unrolled the schedule's index tests fold away: about 30 % faster
#endif
    // Five calls bring the words back to their starting roles, so each group's twenty rounds take
    // four passes.
    for (int i = 20 * Group; i < 20 * Group + 20; i += 5) {
        Round<Group>(a, b, c, d, e, W(w, i));
        Round<Group>(e, a, b, c, d, W(w, i + 1));
        Round<Group>(d, e, a, b, c, W(w, i + 2));
        Round<Group>(c, d, e, a, b, W(w, i + 3));
        Round<Group>(b, c, d, e, a, W(w, i + 4));
    }
}

void Compress(uint32_t h[5], const uint8_t* block)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = LoadBe32(block + 4 * i);
    }
    // The rounds run on copies; their result is added to the chaining state at the end.
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    Rounds<0>(a, b, c, d, e, w);
    Rounds<1>(a, b, c, d, e, w);
    Rounds<2>(a, b, c, d, e, w);
    Rounds<3>(a, b, c, d, e, w);
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    // The schedule holds the message block: a password when the hash is a password hash.
    SecretWipe(w, sizeof w);
}

} // namespace

void Sha1Init(Sha1Context& context)
{
    context.h[0] = 0x67452301;
    context.h[1] = 0xEFCDAB89;
    context.h[2] = 0x98BADCFE;
    context.h[3] = 0x10325476;
    context.h[4] = 0xC3D2E1F0;
    context.length = 0;
    context.used = 0;
}

void Sha1Update(Sha1Context& context, const uint8_t* data, size_t length)
{
    if (length == 0) {
        return;
    }
    context.length += length;
    if (context.used != 0) {
        // Tops up a partly filled block first; if the input still does not fill it, all of it is
        // buffered.
        const size_t take = SHA1_BLOCK_SIZE - context.used < length ? SHA1_BLOCK_SIZE - context.used : length;
        std::memcpy(context.block + context.used, data, take);
        context.used += take;
        data += take;
        length -= take;
        if (context.used < SHA1_BLOCK_SIZE) {
            return;
        }
        Compress(context.h, context.block);
        context.used = 0;
    }
    // Whole blocks are compressed straight from the input without copying; used stays below 64
    // between calls.
    while (length >= SHA1_BLOCK_SIZE) {
        Compress(context.h, data);
        data += SHA1_BLOCK_SIZE;
        length -= SHA1_BLOCK_SIZE;
    }
    if (length != 0) {
        std::memcpy(context.block, data, length);
        context.used = length;
    }
}

void Sha1Final(Sha1Context& context, uint8_t digest[SHA1_SIZE])
{
    const uint64_t bits = context.length * 8;
    context.block[context.used++] = 0x80;
    // The last eight bytes must hold the length. With 55 bytes buffered, used becomes 56 and the
    // length fits; with 56 buffered, used becomes 57 and a zero-padded block is compressed first.
    if (context.used > SHA1_BLOCK_SIZE - 8) {
        std::memset(context.block + context.used, 0, SHA1_BLOCK_SIZE - context.used);
        Compress(context.h, context.block);
        context.used = 0;
    }
    std::memset(context.block + context.used, 0, SHA1_BLOCK_SIZE - 8 - context.used);
    // The bit length goes big-endian into bytes 56 to 63.
    for (int i = 0; i < 8; ++i) {
        context.block[SHA1_BLOCK_SIZE - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    Compress(context.h, context.block);
    for (size_t i = 0; i < 5; ++i) {
        digest[4 * i] = static_cast<uint8_t>(context.h[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(context.h[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(context.h[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(context.h[i]);
    }
    // The state and the buffered block tell about the input; the context is spent.
    SecretWipe(&context, sizeof context);
    // The context needs Sha1Init again before another use.
    context.used = 0;
}

void Sha1(const uint8_t* data, size_t length, uint8_t digest[SHA1_SIZE])
{
    Sha1Context context;
    Sha1Init(context);
    Sha1Update(context, data, length);
    Sha1Final(context, digest);
}

} // namespace quarnel
