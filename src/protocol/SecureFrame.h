#pragma once

#include "protocol/FrameCodec.h"
#include "protocol/Rabbit.h"
#include "protocol/SipHash.h"

#include <cstddef>
#include <cstdint>

// Secure frames: header, clear part, 8-byte nonce, then session value (big-endian), protected
// data and SipHash-2-4 code, encrypted with Rabbit under the nonce. Keys live in the four slots of
// a FrameContext its owner passes in; a slot whose key is all zero switches that protection off.

namespace quarnel {

inline constexpr int SLOT_SESSION = 1;  // 16-byte session key issued by the gateway
inline constexpr int SLOT_PASSWORD = 2; // first 16 bytes of the password hash
inline constexpr int SLOT_KEYS = 3;     // 36-byte key set: authentication 16, encryption 16, value 4
inline constexpr int SLOT_FIXED = 4;    // 16-byte key
inline constexpr int SECURE_SLOT_COUNT = 4;

inline constexpr size_t SECURE_NONCE_SIZE = 8;
inline constexpr size_t SECURE_MAC_SIZE = 8;
// Nonce + session value + authentication code: payload length = clear + data + 20.
inline constexpr size_t SECURE_OVERHEAD = 20;

enum SecureCheck : int
{
    SECURE_READY = 2,     // the check may run (it runs in this state only)
    SECURE_MALFORMED = 3, // truncated or inconsistent frame, or slot not 1-4
    SECURE_BAD_MAC = 4,
    SECURE_STALE = 5, // authentic, but the session value lies outside the freshness window
    SECURE_OK = 6,
};

// The nonces of one sender. The counter starts at a value from the operating system's secure
// random source, so that senders started in the same second (a script running the command-line
// tool once per gateway) share no nonce and, under one key, no keystream. Each nonce adds to it
// an increment whose byte k is (r_k mod 255), k = 0..7, r_k from the same source; an increment of
// zero is drawn again, so successive nonces of one counter always differ. The nonce is the new
// counter written little-endian. Gateways check the session value's freshness, not the nonces'
// order.
class NonceCounter final
{
public:
    // False, leaving the counter as it was, when the random source fails.
    bool Next(uint8_t nonce[SECURE_NONCE_SIZE]);

private:
    uint64_t m_value = 0;
    bool m_started = false;
};

// Where a sender's nonces come from: yields the 8 nonce bytes as they go on the wire, or false
// when it has none. Tests and peers install their own to make frames reproducible.
using NonceSource = bool (*)(void* context, uint8_t nonce[SECURE_NONCE_SIZE]);

// The state of one party's secure frames: its four key slots and its nonces. Whoever sends or
// checks frames owns one and passes it in; two contexts share nothing. Not copyable, so that
// two senders can never draw the same nonces; the slots' key material is wiped when it goes.
class FrameContext final
{
public:
    FrameContext() = default;
    ~FrameContext();
    FrameContext(const FrameContext&) = delete;
    FrameContext& operator=(const FrameContext&) = delete;

    // Installs a nonce source in place of the context's own counter; nullptr restores the counter.
    void SetNonceSource(NonceSource source, void* sourceContext);
    // Draws from the installed source, or from the counter.
    bool NextNonce(uint8_t nonce[SECURE_NONCE_SIZE]);

private:
    friend struct SecureFrameAccess; // the frame functions, which alone read the keys

    struct KeySlot
    {
        uint8_t authKey[SIPHASH_KEY_SIZE];
        bool authKeyZero;
        uint8_t encKey[RABBIT_KEY_SIZE];
        bool encKeyZero;
        RabbitState keyed; // key setup done once per load; every frame starts from it
    };
    KeySlot m_slots[SECURE_SLOT_COUNT] = {};
    NonceCounter m_nonces;
    NonceSource m_source = nullptr;
    void* m_sourceContext = nullptr;
};

// Loads a slot from its key material: 16 bytes for slots 1, 2 and 4, 32 (of the 36-byte key
// set) for slot 3. Returns 0, FRAME_ERR_ARGUMENT (material missing), FRAME_ERR_SPACE (the
// bounded form with fewer bytes than the slot needs) or FRAME_ERR_SLOT.
int KeySlotLoad(FrameContext& context, int slot, const uint8_t* material);
int KeySlotLoad(FrameContext& context, int slot, const uint8_t* material, size_t length);

// Builds a secure frame in buffer. Returns its total length, FRAME_ERR_ARGUMENT, FRAME_ERR_SPACE
// (tested before the slot), FRAME_ERR_SLOT or FRAME_ERR_RANDOM (no nonce to be had: nothing may
// be sent). Draws one nonce of the context per frame that passes the other tests.
int FrameBuildSecure(FrameContext& context, uint8_t* buffer, size_t capacity, const FrameAddress& address,
                     uint16_t command, const uint8_t* clear, size_t clearLength, const uint8_t* data,
                     size_t dataLength, uint32_t sessionValue, int slot);

// Check of one received secure frame. Start in SECURE_READY; FrameVerifySecure runs only in that
// state and leaves the result in `state`. On SECURE_OK (and SECURE_STALE) sessionValue and the
// protected data, decrypted in place inside the frame, are filled in.
struct SecureFrameCheck
{
    SecureCheck state = SECURE_READY;
    int slot = 0;
    uint16_t command = 0;
    uint32_t sessionValue = 0;
    const uint8_t* clear = nullptr;
    uint16_t clearLength = 0;
    uint8_t* data = nullptr;
    uint16_t dataLength = 0;
};

// Verifies the frame at `frame` (its magic) of which `available` bytes were received, with the
// given clear length and the context's slot, at the receiver's time `now` (the unit of the session value).
// Reads and decrypts only inside those bytes; a frame whose header or payload runs past them is
// SECURE_MALFORMED. Accepts now - 20 <= session value <= now + 10 (modulo 2^32).
SecureCheck FrameVerifySecure(const FrameContext& context, SecureFrameCheck& check, uint8_t* frame,
                              size_t available, uint16_t clearLength, int slot, uint32_t now);

// Receiving side in one call, for frames whose clear part is the one slot byte (every frame the
// tool sends): takes the slot from that byte and verifies with the slot as currently loaded.
// `check` (optional) receives the details.
SecureCheck FrameReceiveSecure(const FrameContext& context, uint8_t* frame, size_t available, uint32_t now,
                               SecureFrameCheck* check = nullptr);

} // namespace quarnel
