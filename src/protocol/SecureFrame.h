#pragma once

#include "protocol/FrameCodec.h"

#include <cstddef>
#include <cstdint>

// Secure frames: header, clear part, 8-byte nonce, then session value (big-endian), protected
// data and SipHash-2-4 code, encrypted with Rabbit under the nonce. Keys live in four
// module-level slots; a slot whose key is all zero switches that protection off.

namespace quarnel {

inline constexpr int SLOT_SESSION = 1;  // 16-byte session key issued by the gateway
inline constexpr int SLOT_PASSWORD = 2; // first 16 bytes of the password hash
inline constexpr int SLOT_KEYS = 3;     // 36-byte key set: authentication 16, encryption 16, value 4
inline constexpr int SLOT_FIXED = 4;    // 16-byte key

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

// Loads a slot from its key material: 16 bytes for slots 1, 2 and 4, 32 (of the 36-byte key
// set) for slot 3. Returns 0, FRAME_ERR_ARGUMENT (material missing), FRAME_ERR_SPACE (the
// bounded form with fewer bytes than the slot needs) or FRAME_ERR_SLOT.
int KeySlotLoad(int slot, const uint8_t* material);
int KeySlotLoad(int slot, const uint8_t* material, size_t length);

// Builds a secure frame in buffer. Returns its total length, FRAME_ERR_ARGUMENT, FRAME_ERR_SPACE
// (tested before the slot), FRAME_ERR_SLOT or FRAME_ERR_RANDOM (no nonce to be had: nothing may
// be sent). Draws one nonce per frame that passes the other tests.
int FrameBuildSecure(uint8_t* buffer, size_t capacity, const FrameAddress& address, uint16_t command,
                     const uint8_t* clear, size_t clearLength, const uint8_t* data, size_t dataLength,
                     uint32_t sessionValue, int slot);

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
// given clear length and slot, at the receiver's time `now` (the unit of the session value).
// Reads and decrypts only inside those bytes; a frame whose header or payload runs past them is
// SECURE_MALFORMED. Accepts now - 20 <= session value <= now + 10 (modulo 2^32).
SecureCheck FrameVerifySecure(SecureFrameCheck& check, uint8_t* frame, size_t available, uint16_t clearLength,
                              int slot, uint32_t now);

// Receiving side in one call, for frames whose clear part is the one slot byte (every frame the
// tool sends): takes the slot from that byte and verifies with the slot as currently loaded.
// `check` (optional) receives the details.
SecureCheck FrameReceiveSecure(uint8_t* frame, size_t available, uint32_t now,
                               SecureFrameCheck* check = nullptr);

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

// Nonce source. The default draws from one NonceCounter for the whole process. Tests and peers
// may install their own source (nullptr restores the default); it yields the 8 nonce bytes as they
// go on the wire, or false when it has none.
using NonceSource = bool (*)(void* context, uint8_t nonce[SECURE_NONCE_SIZE]);
void FrameSetNonceSource(NonceSource source, void* context);
bool FrameNextNonce(uint8_t nonce[SECURE_NONCE_SIZE]); // draws from the installed source

} // namespace quarnel
