#pragma once

#include "device/DatagramSource.h"
#include "device/GatewayRecord.h"
#include "device/MacAddress.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// First-generation commands (bytes 4-5 of a v1 frame, big-endian).
inline constexpr uint16_t V1_ACCEPTED = 0x0501;
inline constexpr uint16_t V1_STATUS_REQUEST = 0x0513;
inline constexpr uint16_t V1_PASSWORD = 0x0516;
inline constexpr uint16_t V1_ANSWER = 0x0518;
inline constexpr uint16_t V1_KEY = 0x0519;
inline constexpr uint16_t V1_KEY_REPLY = 0x051A;
inline constexpr uint16_t V1_SET_PARAMETERS = 0x0555;
inline constexpr uint16_t V1_STATUS_REPLY = 0x0562;

// Sub-code letters of V1_PASSWORD and V1_KEY.
inline constexpr uint8_t V1_SUB_FETCH = 'F'; // V1_PASSWORD: is a password needed? V1_KEY: fetch the key
inline constexpr uint8_t V1_SUB_LOGIN = 'L';
inline constexpr uint8_t V1_SUB_NEW = 'N';

// Answer letters (byte 12 of V1_ANSWER) and the letter of a V1_KEY_REPLY that carries the key.
inline constexpr uint8_t V1_ANSWER_PROTECTED = 'K';
inline constexpr uint8_t V1_ANSWER_ACCEPTED = 'G';
inline constexpr uint8_t V1_ANSWER_WRONG_PASSWORD = 'A';
inline constexpr uint8_t V1_KEY_REPLY_KEY = 'S';

inline constexpr size_t V1_HEADER_LENGTH = 12;
// A whole frame fits a datagram.
inline constexpr size_t V1_MAX_DATA_LENGTH = DATAGRAM_BUFFER_SIZE - V1_HEADER_LENGTH;
inline constexpr size_t V1_STATUS_LENGTH = 66;       // status bytes the decoder uses
inline constexpr size_t V1_STATUS_FRAME_LENGTH = 80; // what a receiver consumes for a status reply
inline constexpr size_t V1_SET_PARAMETERS_LENGTH = 48;
inline constexpr size_t V1_KEY_TEXT_LENGTH = 16;

// A complete v1 frame: F3 F4, data length and command big-endian, the MAC address, then the data,
// in a zero-filled buffer. Empty when the data is longer than V1_MAX_DATA_LENGTH or missing while
// its length is not 0.
std::vector<uint8_t> BuildV1Frame(uint16_t command, const MacAddress& mac, const uint8_t* data,
                                  size_t length);
std::vector<uint8_t> BuildV1Frame(uint16_t command, const MacAddress& mac, const std::vector<uint8_t>& data);

// Payloads of V1_PASSWORD. Password fields are 32 bytes with a terminating zero: longer texts are cut
// to 31 bytes.
std::vector<uint8_t> BuildV1PasswordQuery();                                                 // 'F', 1 byte
std::vector<uint8_t> BuildV1PasswordLogin(std::string_view password);                        // 'L', 33 bytes
std::vector<uint8_t> BuildV1PasswordChange(std::string_view current, std::string_view next); // 'N', 65

// Payloads of V1_KEY. The password field takes up to 32 bytes and the key up to 16, without a
// terminating zero when full; longer texts are cut.
std::vector<uint8_t> BuildV1KeyFetch(std::string_view password);                     // 'F', 33 bytes
std::vector<uint8_t> BuildV1KeySet(std::string_view password, std::string_view key); // 'N', 49 bytes

// Payload of V1_SET_PARAMETERS (48 bytes). Addresses are given with the first octet in the most
// significant byte and go out last octet first; the port goes out little-endian, followed by the
// constant 600 (58 02). The description is cut to 31 bytes to keep its terminating zero.
std::vector<uint8_t> BuildV1SetParameters(std::string_view description, uint32_t ip, uint32_t netmask,
                                          uint32_t gateway, uint16_t port);

// Decodes the status bytes of a V1_STATUS_REPLY (frame byte 12 on). Bytes beyond `length` read as
// zero, so a short reply still yields a record; nothing beyond `length` is read.
std::unique_ptr<GatewayRecord> DecodeV1Status(const uint8_t* status, size_t length);

// What receivers look at in a received v1 frame (from its magic): the command of bytes 4-5, the
// answering gateway's MAC address of bytes 6-11 and the letter of byte 12. Bytes missing at the end read
// as zero; nothing beyond `length` is read.
struct V1FrameView
{
    uint16_t command = 0;
    MacAddress mac{};
    uint8_t letter = 0;
};
V1FrameView ReadV1Frame(const uint8_t* frame, size_t length);

// The key text of a V1_KEY_REPLY frame (from its magic): bytes 13-28 up to the first zero byte, at most
// 16 characters. Nullopt when byte 12 is not V1_KEY_REPLY_KEY.
std::optional<std::string> DecodeV1KeyReply(const uint8_t* frame, size_t length);

// MAC bytes 2-5 read big-endian: the key of a record in the device table and in the list rows.
uint32_t DeviceKey(const MacAddress& mac);
uint32_t DeviceKey(const GatewayRecord& record);

} // namespace quarnel
