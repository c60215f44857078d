/*
 * Builds and checks the secure frames of one FrameContext. KeySlotLoad turns key material into a
 * slot's SipHash key, Rabbit key and keyed Rabbit state. FrameBuildSecure writes the header, clear
 * part, nonce, session value, data and code, then encrypts everything from the session value on.
 * FrameVerifySecure bounds-checks a received frame, decrypts it in place, recomputes the code and
 * judges the session value's freshness. A slot must be loaded before frames use it: an unloaded
 * slot is all zero, so its frames carry neither code nor encryption. Each built frame draws one
 * nonce from the context's installed source or its NonceCounter.
 */
#include "protocol/SecureFrame.h"

#include "protocol/Rabbit.h"
#include "protocol/SecretWipe.h"
#include "protocol/SecureRandom.h"
#include "protocol/SipHash.h"

#include <cstring>

namespace quarnel {

// The only friend of FrameContext, so only the functions in this file reach the key slots.
struct SecureFrameAccess
{
    using KeySlot = FrameContext::KeySlot;
    // Slot 1-4; the caller has checked the number.
    static KeySlot& Slot(FrameContext& context, int slot) { return context.m_slots[slot - 1]; }
    static const KeySlot& Slot(const FrameContext& context, int slot) { return context.m_slots[slot - 1]; }
};

namespace {

using KeySlot = SecureFrameAccess::KeySlot;

bool ValidSlot(int slot)
{
    return slot >= 1 && slot <= SECURE_SLOT_COUNT;
}

// Runs over all n bytes whatever they hold, with no exit at the first nonzero one; n = 0 counts as
// all zero.
bool AllZero(const uint8_t* p, size_t n)
{
    uint8_t any = 0;
    for (size_t i = 0; i < n; ++i) {
        any |= p[i];
    }
    return any == 0;
}

// Most significant byte first: 0x01020304 is written as 01 02 03 04.
void PutBig32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t GetBig32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

uint16_t GetBig16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Authentication code of `length` bytes from `from` under the slot, or zeros for a zero key.
void ComputeMac(const KeySlot& slot, const uint8_t* from, size_t length, uint8_t mac[SECURE_MAC_SIZE])
{
    // A zero authentication key switches the code off: it is eight zero bytes, which the
    // receiver's own zero-key computation matches.
    if (slot.authKeyZero) {
        std::memset(mac, 0, SECURE_MAC_SIZE);
    } else {
        SipHash24(slot.authKey, from, length, mac);
    }
}

// Encrypts or decrypts in place, since the same keystream is XORed both ways; a zero encryption
// key leaves the bytes as they are. Each call sets up its own working state from the slot's keyed
// state and the nonce, so the const slot is not advanced and frames can be built or checked in any
// order.
void Crypt(const KeySlot& slot, const uint8_t nonce[SECURE_NONCE_SIZE], uint8_t* data, size_t length)
{
    if (slot.encKeyZero) {
        return;
    }
    RabbitState work;
    RabbitIvSetup(work, slot.keyed, nonce);
    RabbitProcess(work, data, data, length);
    SecretWipe(&work, sizeof work);
}

} // namespace

int KeySlotLoad(FrameContext& context, int slot, const uint8_t* material, size_t length)
{
    if (!ValidSlot(slot)) {
        return FRAME_ERR_SLOT;
    }
    if (material == nullptr) {
        return FRAME_ERR_ARGUMENT;
    }
    // Slot 3's material is the authentication key followed by the encryption key; every other slot
    // uses its one key for both SipHash and Rabbit.
    const size_t encOffset = slot == SLOT_KEYS ? SIPHASH_KEY_SIZE : 0;
    // Slot 3 needs SIPHASH_KEY_SIZE + RABBIT_KEY_SIZE bytes, the other slots RABBIT_KEY_SIZE.
    if (length < encOffset + RABBIT_KEY_SIZE) {
        return FRAME_ERR_SPACE;
    }
    KeySlot& s = SecureFrameAccess::Slot(context, slot);
    std::memcpy(s.authKey, material, SIPHASH_KEY_SIZE);
    std::memcpy(s.encKey, material + encOffset, RABBIT_KEY_SIZE);
    s.authKeyZero = AllZero(s.authKey, SIPHASH_KEY_SIZE);
    s.encKeyZero = AllZero(s.encKey, RABBIT_KEY_SIZE);
    // Resetting keyed leaves no state from an earlier key behind once a zero key switches
    // encryption off; Crypt does not read it then.
    if (s.encKeyZero) {
        s.keyed = RabbitState{};
    } else {
        RabbitKeySetup(s.keyed, s.encKey);
    }
    return 0;
}

int KeySlotLoad(FrameContext& context, int slot, const uint8_t* material)
{
    // Assumes material holds two Rabbit keys' worth for slot 3 and one for the others; an invalid
    // slot still fails in the bounded form.
    return KeySlotLoad(context, slot, material, slot == SLOT_KEYS ? 2 * RABBIT_KEY_SIZE : RABBIT_KEY_SIZE);
}

int FrameBuildSecure(FrameContext& context, uint8_t* buffer, size_t capacity, const FrameAddress& address,
                     uint16_t command, const uint8_t* clear, size_t clearLength, const uint8_t* data,
                     size_t dataLength, uint32_t sessionValue, int slot)
{
    // A null clear part or data pointer is accepted only with a length of zero.
    if (buffer == nullptr || (clear == nullptr && clearLength != 0) || (data == nullptr && dataLength != 0)) {
        return FRAME_ERR_ARGUMENT;
    }
    // Full-width sums: lengths that would wrap a 16-bit field can never fit and must not pass.
    const size_t headerLength = static_cast<size_t>(FrameHeaderLength(address));
    if (clearLength > UINT16_MAX || dataLength > UINT16_MAX) {
        return FRAME_ERR_SPACE;
    }
    // Layout after the header: clear part, 8-byte nonce, 4-byte session value, data, 8-byte code.
    // For example, clear 1 and data 10 give a payload of 1 + 10 + 20 = 31.
    const size_t payloadLength = clearLength + dataLength + SECURE_OVERHEAD;
    const size_t total = headerLength + payloadLength;
    if (payloadLength > UINT16_MAX || total > capacity) {
        return FRAME_ERR_SPACE;
    }
    // The slot is tested before the nonce is drawn, so a refused frame consumes no nonce.
    if (!ValidSlot(slot)) {
        return FRAME_ERR_SLOT;
    }
    const KeySlot& key = SecureFrameAccess::Slot(context, slot);

    FrameWriteHeader(buffer, address, command, static_cast<uint16_t>(payloadLength));
    uint8_t* p = buffer + headerLength;
    if (clearLength != 0) {
        // memmove rather than memcpy, so the clear part or the data may already lie inside buffer.
        std::memmove(p, clear, clearLength);
    }
    p += clearLength;
    uint8_t* nonce = p;
    // A failed draw returns with the header and clear part already written; that buffer must not
    // go out.
    if (!context.NextNonce(nonce)) {
        return FRAME_ERR_RANDOM;
    }
    uint8_t* sealed = nonce + SECURE_NONCE_SIZE;
    PutBig32(sealed, sessionValue);
    if (dataLength != 0) {
        std::memmove(sealed + 4, data, dataLength);
    }
    // The code covers everything after the magic up to the end of the data, in plaintext.
    ComputeMac(key, buffer + 2, total - 2 - SECURE_MAC_SIZE, buffer + total - SECURE_MAC_SIZE);
    // Encrypts the session value, the data and the code, 4 + dataLength + 8 bytes right after the
    // nonce. The nonce stays in clear so the receiver can set up the same keystream. The code was
    // computed first, over the plaintext.
    Crypt(key, nonce, sealed, dataLength + 4 + SECURE_MAC_SIZE);
    return static_cast<int>(total);
}

SecureCheck FrameVerifySecure(const FrameContext& context, SecureFrameCheck& check, uint8_t* frame,
                              size_t available, uint16_t clearLength, int slot, uint32_t now)
{
    // Runs once per check: a check that already holds a result returns it unchanged, so a reused
    // SecureFrameCheck must be reset first.
    if (check.state != SECURE_READY) {
        return check.state;
    }
    // Every early return below leaves SECURE_MALFORMED.
    check.state = SECURE_MALFORMED;
    // Every length below comes from the datagram: nothing is read or decrypted before it is
    // known to lie inside the received bytes.
    if (frame == nullptr || available < 8) {
        return check.state;
    }
    // Byte 3 gives the address length. The command sits at 4 + that length and the payload length
    // at 6 + it, so the header takes 8 + it bytes.
    const size_t addressLength = frame[3];
    const size_t headerLength = 8 + addressLength;
    if (available < headerLength) {
        return check.state;
    }
    const size_t payloadLength = GetBig16(frame + 6 + addressLength);
    // A payload below 20 bytes, or a clear part that leaves no room for the nonce, session value
    // and code, is malformed; payload 31 with clear 1 leaves data 10.
    if (payloadLength < SECURE_OVERHEAD || !ValidSlot(slot) ||
        clearLength + SECURE_OVERHEAD > payloadLength || headerLength + payloadLength > available) {
        return check.state;
    }
    const KeySlot& key = SecureFrameAccess::Slot(context, slot);
    uint8_t* payload = frame + headerLength;
    const size_t dataLength = payloadLength - clearLength - SECURE_OVERHEAD;
    uint8_t* nonce = payload + clearLength;
    uint8_t* sealed = nonce + SECURE_NONCE_SIZE;

    // Decryption comes before the code check because the code covers plaintext; a frame that then
    // fails keeps its decrypted bytes in the caller's buffer.
    Crypt(key, nonce, sealed, payloadLength - clearLength - SECURE_NONCE_SIZE);

    uint8_t expected[SECURE_MAC_SIZE];
    // Same span as the builder's: from after the magic to the end of the data.
    ComputeMac(key, frame + 2, headerLength - 2 + payloadLength - SECURE_MAC_SIZE, expected);
    const uint8_t* received = sealed + 4 + dataLength;
    uint8_t difference = 0; // constant time: no early exit on the first wrong byte
    for (size_t i = 0; i < SECURE_MAC_SIZE; ++i) {
        difference |= static_cast<uint8_t>(expected[i] ^ received[i]);
    }
    // Left on the stack, the code a frame should have carried would help forge one.
    SecretWipe(expected, sizeof expected);
    if (difference != 0) {
        check.state = SECURE_BAD_MAC;
        return check.state;
    }

    // The fields are filled only for an authentic frame, fresh or stale.
    check.slot = slot;
    check.command = GetBig16(frame + 4 + addressLength);
    check.sessionValue = GetBig32(sealed);
    check.clear = payload;
    check.clearLength = clearLength;
    check.data = sealed + 4;
    check.dataLength = static_cast<uint16_t>(dataLength);
    // Accepts now - 20 <= t <= now + 10, wrapping like the 32-bit clock it compares with.
    const uint32_t distance = check.sessionValue - now + 20u;
    // Example with now = 1000: t = 980 gives 0 and t = 1010 gives 30, both fresh; t = 1011 gives
    // 31, and t = 979 wraps to 4294967295, both stale.
    check.state = distance > 30u ? SECURE_STALE : SECURE_OK;
    return check.state;
}

SecureCheck FrameReceiveSecure(const FrameContext& context, uint8_t* frame, size_t available, uint32_t now,
                               SecureFrameCheck* check)
{
    SecureFrameCheck local;
    // Without a caller's check, a local one takes the details; either way it starts from
    // SECURE_READY.
    SecureFrameCheck& result = check != nullptr ? *check : local;
    result = SecureFrameCheck();
    int slot = 0;
    // The slot byte is the first clear byte, at 8 + address length. If it lies outside the
    // received bytes, slot stays 0 and verification reports SECURE_MALFORMED, as it does for a
    // byte above 4.
    if (frame != nullptr && available >= 8 && available > 8 + static_cast<size_t>(frame[3])) {
        slot = frame[8 + frame[3]];
    }
    return FrameVerifySecure(context, result, frame, available, 1, slot, now);
}

bool NonceCounter::Next(uint8_t nonce[SECURE_NONCE_SIZE])
{
    // Only the first successful call seeds the counter from the random source; later calls
    // continue from m_value.
    uint64_t value = m_value;
    if (!m_started && !SecureRandomFill(&value, sizeof value)) {
        return false;
    }
    uint8_t drawn[8];
    uint64_t increment = 0;
    while (increment == 0) {
        if (!SecureRandomFill(drawn, sizeof drawn)) {
            return false;
        }
        for (int k = 0; k < 8; ++k) {
            increment |= static_cast<uint64_t>(drawn[k] % 255) << (8 * k);
        }
    }
    // The sum wraps modulo 2^64. m_value and m_started change only here, after every draw has
    // succeeded.
    m_value = value + increment;
    m_started = true;
    for (size_t k = 0; k < SECURE_NONCE_SIZE; ++k) {
        nonce[k] = static_cast<uint8_t>(m_value >> (8 * k));
    }
    return true;
}

FrameContext::~FrameContext()
{
    // Wipes the keys, zero flags and keyed Rabbit states of all four slots.
    SecretWipe(m_slots, sizeof m_slots);
}

void FrameContext::SetNonceSource(NonceSource source, void* sourceContext)
{
    m_source = source;
    // A null source also drops its context pointer, so NextNonce falls back to the counter with no
    // stale pointer kept.
    m_sourceContext = source != nullptr ? sourceContext : nullptr;
}

bool FrameContext::NextNonce(uint8_t nonce[SECURE_NONCE_SIZE])
{
    return m_source != nullptr ? m_source(m_sourceContext, nonce) : m_nonces.Next(nonce);
}

} // namespace quarnel
