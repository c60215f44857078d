/*
 * Implements the Rabbit stream cipher. RabbitKeySetup derives, from a 16-byte key, a state of
 * eight state words, eight counters and a carry. RabbitIvSetup copies a keyed state and mixes in
 * an 8-byte IV, so one keyed state serves many IVs. RabbitProcess advances the working state one
 * step per 16-byte block and XORs the extracted keystream onto the data. It stores the state back,
 * so a later call continues the same stream. Words holds the state in locals for each step.
 */
#include "protocol/Rabbit.h"

#include "protocol/SecretWipe.h"

#include <cstring>

namespace quarnel {
namespace {

// Keystream is produced and applied in chunks of this size (96 blocks) from a stack buffer.
constexpr size_t kChunk = 1536;

// Constants added to counters c0 to c7 on every step, with a carry chained through them.
constexpr uint32_t kA[8] = {0x4D34D34D, 0xD34D34D3, 0x34D34D34, 0x4D34D34D,
                            0xD34D34D3, 0x34D34D34, 0x4D34D34D, 0xD34D34D3};

inline uint32_t Rotl(uint32_t v, int n)
{
    // n is only 8 or 16 here, so neither shift reaches 32.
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
    // x + c wraps to 32 bits before widening. The 64-bit square's low and high halves are then
    // XORed together.
    const uint64_t sum = static_cast<uint32_t>(x + c);
    const uint64_t square = sum * sum;
    return static_cast<uint32_t>(square ^ (square >> 32));
}

// One counter and state step on words held in locals, so that the compiler keeps the whole
// state in registers across a chunk.
struct Words
{
    uint32_t x0, x1, x2, x3, x4, x5, x6, x7;
    uint32_t c0, c1, c2, c3, c4, c5, c6, c7;
    uint32_t carry;

    explicit Words(const RabbitState& s)
        : x0(s.x[0]), x1(s.x[1]), x2(s.x[2]), x3(s.x[3]), x4(s.x[4]), x5(s.x[5]), x6(s.x[6]), x7(s.x[7]),
          c0(s.c[0]), c1(s.c[1]), c2(s.c[2]), c3(s.c[3]), c4(s.c[4]), c5(s.c[5]), c6(s.c[6]), c7(s.c[7]),
          carry(s.carry)
    {}

    void Store(RabbitState& s) const
    {
        s.x[0] = x0, s.x[1] = x1, s.x[2] = x2, s.x[3] = x3, s.x[4] = x4, s.x[5] = x5, s.x[6] = x6,
        s.x[7] = x7;
        s.c[0] = c0, s.c[1] = c1, s.c[2] = c2, s.c[3] = c3, s.c[4] = c4, s.c[5] = c5, s.c[6] = c6,
        s.c[7] = c7;
        s.carry = carry;
    }

    inline void AddCounter(uint32_t& c, uint32_t a)
    {
        // c + a + carry stays below 2^33, so the new carry is 0 or 1. The carry out of c7 feeds c0
        // on the next step.
        const uint64_t t = static_cast<uint64_t>(c) + a + carry;
        c = static_cast<uint32_t>(t);
        carry = static_cast<uint32_t>(t >> 32);
    }

    inline void Next()
    {
        AddCounter(c0, kA[0]);
        AddCounter(c1, kA[1]);
        AddCounter(c2, kA[2]);
        AddCounter(c3, kA[3]);
        AddCounter(c4, kA[4]);
        AddCounter(c5, kA[5]);
        AddCounter(c6, kA[6]);
        AddCounter(c7, kA[7]);
        // Every g is computed before any x is overwritten, because each new x reads two or three g
        // values of other words.
        const uint32_t g0 = G(x0, c0), g1 = G(x1, c1), g2 = G(x2, c2), g3 = G(x3, c3);
        const uint32_t g4 = G(x4, c4), g5 = G(x5, c5), g6 = G(x6, c6), g7 = G(x7, c7);
        x0 = g0 + Rotl(g7, 16) + Rotl(g6, 16);
        x1 = g1 + Rotl(g0, 8) + g7;
        x2 = g2 + Rotl(g1, 16) + Rotl(g0, 16);
        x3 = g3 + Rotl(g2, 8) + g1;
        x4 = g4 + Rotl(g3, 16) + Rotl(g2, 16);
        x5 = g5 + Rotl(g4, 8) + g3;
        x6 = g6 + Rotl(g5, 16) + Rotl(g4, 16);
        x7 = g7 + Rotl(g6, 8) + g5;
    }

    inline void Extract(uint8_t* out) const
    {
        // Each output word takes one even x word and the high and low halves of two odd ones. This
        // step writes the 16 bytes of one keystream block.
        StoreLe32(out + 0, x0 ^ (x5 >> 16) ^ (x3 << 16));
        StoreLe32(out + 4, x2 ^ (x7 >> 16) ^ (x5 << 16));
        StoreLe32(out + 8, x4 ^ (x1 >> 16) ^ (x7 << 16));
        StoreLe32(out + 12, x6 ^ (x3 >> 16) ^ (x1 << 16));
    }
};

void NextState(RabbitState& s)
{
    // A single step, used by key setup, which needs no keystream.
    Words w(s);
    w.Next();
    w.Store(s);
}

} // namespace

void RabbitKeySetup(RabbitState& s, const uint8_t key[RABBIT_KEY_SIZE])
{
    // The key is read as four little-endian words, byte 0 least significant.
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
    // Four steps mix the key through the state. Each counter is then XORed with the state word
    // four places on, e.g. c0 with x4 and c5 with x1.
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
    // i1 joins the high halves of both IV words, i3 their low halves.
    const uint32_t i1 = (i0 >> 16) | (i2 & 0xFFFF0000u);
    const uint32_t i3 = (i2 << 16) | (i0 & 0x0000FFFFu);

    // The keyed state is copied, so one key setup serves any number of IVs.
    work = keyed;
    work.c[0] ^= i0;
    work.c[1] ^= i1;
    work.c[2] ^= i2;
    work.c[3] ^= i3;
    work.c[4] ^= i0;
    work.c[5] ^= i1;
    work.c[6] ^= i2;
    work.c[7] ^= i3;
    Words w(work);
    w.Next();
    w.Next();
    w.Next();
    w.Next();
    w.Store(work);
}

void RabbitProcess(RabbitState& state, const uint8_t* source, uint8_t* destination, size_t length)
{
    // Keystream is built a chunk at a time on the stack rather than per call length.
    uint8_t keystream[kChunk];
    Words w(state);
    while (length > 0) {
        const size_t chunk = length < kChunk ? length : kChunk;
        // A final partial chunk still runs whole steps. For example, 20 bytes take two steps and
        // 32 keystream bytes, of which 12 are discarded, so the next call starts on a fresh block.
        for (size_t offset = 0; offset < chunk; offset += RABBIT_BLOCK_SIZE) {
            w.Next();
            w.Extract(keystream + offset);
        }
        // Reading each source byte before writing its destination keeps in-place use correct;
        // the compiler turns this loop into wide XORs.
        for (size_t i = 0; i < chunk; ++i) {
            destination[i] = static_cast<uint8_t>(source[i] ^ keystream[i]);
        }
        source += chunk;
        destination += chunk;
        length -= chunk;
    }
    // Storing the advanced state lets the next call continue the stream where this one stopped.
    w.Store(state);
    // The keystream bytes are cleared so they do not remain in stack memory after return.
    SecretWipe(keystream, sizeof keystream);
}

} // namespace quarnel
