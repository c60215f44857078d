/*
 * Builds and reads the frames of first-generation gateways. BuildV1Frame wraps any payload in the
 * 12-byte header, and the BuildV1* payload builders fill fixed-width fields in zero-filled
 * buffers. Replies are read through ByteReader at fixed offsets, so bytes past a short input read
 * as zero instead of failing. DeviceKey derives the device-table key from the MAC. Nothing is
 * shared between calls, and they may come in any order.
 */
#include "device/V1Messages.h"

#include "device/ByteReader.h"
#include "protocol/FrameCodec.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

namespace {

// Login and change cut texts to 31 bytes so the field keeps a terminating zero; the key builders
// use all 32 bytes.
constexpr size_t PASSWORD_FIELD = 32;

// Writes at most `limit` bytes of `text` into a zero-filled field.
void PutText(std::vector<uint8_t>& data, size_t offset, std::string_view text, size_t limit)
{
    // Only n bytes are copied, so the rest of the field keeps the buffer's zeros; a text of
    // exactly `limit` bytes ends without a zero only where `limit` is the whole field.
    const size_t n = std::min(text.size(), limit);
    std::memcpy(data.data() + offset, text.data(), n);
}

void PutAddressLastOctetFirst(std::vector<uint8_t>& data, size_t offset, uint32_t address)
{
    for (size_t i = 0; i < 4; ++i) {
        data[offset + i] = static_cast<uint8_t>(address >> (8 * i));
    }
}

} // namespace

std::vector<uint8_t> BuildV1Frame(uint16_t command, const MacAddress& mac, const uint8_t* data, size_t length)
{
    // An empty vector is the only failure signal, and nothing is allocated before it is returned.
    if (length > V1_MAX_DATA_LENGTH || (data == nullptr && length != 0)) {
        return {};
    }
    std::vector<uint8_t> frame(V1_HEADER_LENGTH + length, 0);
    frame[0] = FRAME_MAGIC;
    frame[1] = FRAME_MAGIC_V1;
    // Example: a 48-byte payload gives 00 30 in bytes 2-3.
    frame[2] = static_cast<uint8_t>(length >> 8);
    frame[3] = static_cast<uint8_t>(length);
    frame[4] = static_cast<uint8_t>(command >> 8);
    frame[5] = static_cast<uint8_t>(command);
    std::copy(mac.begin(), mac.end(), frame.begin() + 6);
    if (length != 0) {
        std::memcpy(frame.data() + V1_HEADER_LENGTH, data, length);
    }
    return frame;
}

std::vector<uint8_t> BuildV1Frame(uint16_t command, const MacAddress& mac, const std::vector<uint8_t>& data)
{
    return BuildV1Frame(command, mac, data.data(), data.size());
}

std::vector<uint8_t> BuildV1PasswordQuery()
{
    return {V1_SUB_FETCH};
}

std::vector<uint8_t> BuildV1PasswordLogin(std::string_view password)
{
    // 1 sub-code byte plus the 32-byte field gives 33 bytes.
    std::vector<uint8_t> data(1 + PASSWORD_FIELD, 0);
    data[0] = V1_SUB_LOGIN;
    PutText(data, 1, password, PASSWORD_FIELD - 1);
    return data;
}

std::vector<uint8_t> BuildV1PasswordChange(std::string_view current, std::string_view next)
{
    std::vector<uint8_t> data(1 + 2 * PASSWORD_FIELD, 0);
    data[0] = V1_SUB_NEW;
    PutText(data, 1, current, PASSWORD_FIELD - 1);
    PutText(data, 1 + PASSWORD_FIELD, next, PASSWORD_FIELD - 1);
    return data;
}

std::vector<uint8_t> BuildV1KeyFetch(std::string_view password)
{
    std::vector<uint8_t> data(1 + PASSWORD_FIELD, 0);
    data[0] = V1_SUB_FETCH;
    // Unlike the login, the whole 32 bytes may be filled, leaving no terminating zero.
    PutText(data, 1, password, PASSWORD_FIELD);
    return data;
}

std::vector<uint8_t> BuildV1KeySet(std::string_view password, std::string_view key)
{
    std::vector<uint8_t> data(1 + PASSWORD_FIELD + V1_KEY_TEXT_LENGTH, 0);
    data[0] = V1_SUB_NEW;
    PutText(data, 1, password, PASSWORD_FIELD);
    PutText(data, 1 + PASSWORD_FIELD, key, V1_KEY_TEXT_LENGTH);
    return data;
}

std::vector<uint8_t> BuildV1SetParameters(std::string_view description, uint32_t ip, uint32_t netmask,
                                          uint32_t gateway, uint16_t port)
{
    std::vector<uint8_t> data(V1_SET_PARAMETERS_LENGTH, 0);
    PutText(data, 0, description, 31);
    PutAddressLastOctetFirst(data, 32, ip);
    PutAddressLastOctetFirst(data, 36, netmask);
    PutAddressLastOctetFirst(data, 40, gateway);
    // Low byte first: port 7272 (0x1C68) goes out as 68 1C.
    data[44] = static_cast<uint8_t>(port);
    data[45] = static_cast<uint8_t>(port >> 8);
    // Always 600, little-endian like the port before it.
    data[46] = 0x58;
    data[47] = 0x02;
    return data;
}

std::unique_ptr<GatewayRecord> DecodeV1Status(const uint8_t* status, size_t length)
{
    const ByteReader in(status, length);
    auto record = std::make_unique<GatewayRecord>();
    // The offsets run to the uptime at bytes 62-65, which is why V1_STATUS_LENGTH is 66.
    record->m_type = in.U8(0);
    record->m_pid = in.U16(1);
    record->m_swMajor = in.U8(3);
    record->m_swMinor = in.U8(4);
    record->m_revYear = in.U16(5);
    record->m_revMonth = in.U8(7);
    record->m_revDay = in.U8(8);
    for (size_t i = 0; i < record->m_mac.size(); ++i) {
        record->m_mac[i] = in.U8(9 + i);
    }
    record->m_ip = in.U32(15);
    record->m_netmask = in.U32(19);
    record->m_gateway = in.U32(23);
    record->m_description = in.ZeroEndedText(27, 32);
    record->m_port = in.U16(59);
    record->m_encryption = in.U8(61) != 0;
    record->m_uptime = in.U32(62);
    // Any other type leaves m_productCode as the record's default.
    if (record->m_type == 2) {
        record->m_productCode = "TOT";
    } else if (record->m_type == 3) {
        record->m_productCode = "PIC";
    }
    return record;
}

V1FrameView ReadV1Frame(const uint8_t* frame, size_t length)
{
    const ByteReader in(frame, length);
    V1FrameView view;
    view.command = in.U16(4);
    for (size_t i = 0; i < view.mac.size(); ++i) {
        view.mac[i] = in.U8(6 + i);
    }
    // Byte 12 is the first data byte after the header: the answer or sub-code letter.
    view.letter = in.U8(V1_HEADER_LENGTH);
    return view;
}

std::optional<std::string> DecodeV1KeyReply(const uint8_t* frame, size_t length)
{
    const ByteReader in(frame, length);
    // The letter is checked before the text is read, so a reply with any other letter gives
    // nullopt rather than an empty key.
    if (in.U8(V1_HEADER_LENGTH) != V1_KEY_REPLY_KEY) {
        return std::nullopt;
    }
    return in.ZeroEndedText(V1_HEADER_LENGTH + 1, V1_KEY_TEXT_LENGTH);
}

uint32_t DeviceKey(const MacAddress& mac)
{
    // Bytes 0-1 are ignored; MAC 00 11 22 33 44 55 gives 0x22334455.
    return static_cast<uint32_t>(mac[2]) << 24 | static_cast<uint32_t>(mac[3]) << 16 |
           static_cast<uint32_t>(mac[4]) << 8 | mac[5];
}

uint32_t DeviceKey(const GatewayRecord& record)
{
    return DeviceKey(record.m_mac);
}

} // namespace quarnel
