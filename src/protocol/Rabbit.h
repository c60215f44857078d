#pragma once

#include <cstddef>
#include <cstdint>

// Rabbit stream cipher. Byte order of this system: the key is four little-endian words (byte 0
// least significant), the IV two, and each 16-byte keystream block is its four output words
// little-endian, the one made from x0 first.

namespace quarnel {

inline constexpr size_t RABBIT_KEY_SIZE = 16;
inline constexpr size_t RABBIT_IV_SIZE = 8;
inline constexpr size_t RABBIT_BLOCK_SIZE = 16;

struct RabbitState
{
    uint32_t x[8];
    uint32_t c[8];
    uint32_t carry;
};

void RabbitKeySetup(RabbitState& state, const uint8_t key[RABBIT_KEY_SIZE]);

// Starts a fresh working state from a keyed state and an IV; keyed is left unchanged.
void RabbitIvSetup(RabbitState& work, const RabbitState& keyed, const uint8_t iv[RABBIT_IV_SIZE]);

// destination := source XOR keystream, starting at the state's next keystream block; a final
// partial block uses the leading bytes of its block and discards the rest. Source and
// destination are either the same buffer or do not overlap.
void RabbitProcess(RabbitState& state, const uint8_t* source, uint8_t* destination, size_t length);

} // namespace quarnel
