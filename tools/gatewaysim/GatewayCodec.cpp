/*
 * Builds the byte frames a simulated gateway sends. ByteWriter lays big-endian integers, cut or
 * zero-padded texts and type-length-value elements into one growing buffer. Each encoder fills a
 * payload this way and passes it to BuildV1Frame for v1, or to PlainV2, which wraps it in an
 * unencrypted v2 frame addressed by MAC. The order and widths of the writes are the wire layout,
 * so moving or resizing a call changes what receivers decode.
 */
#include "gatewaysim/GatewayCodec.h"

#include "device/ComProtocolVer2.h"
#include "device/ParameterElements.h"
#include "device/V1Messages.h"
#include "protocol/FrameCodec.h"

#include <algorithm>

namespace quarnel {
namespace {

// Multi-byte values go most significant byte first; for example, U16(0x0135) writes 01 35.
class ByteWriter final
{
public:
    void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v)
    {
        U16(v >> 16);
        U16(v);
    }
    void U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v >> 32));
        U32(static_cast<uint32_t>(v));
    }
    void Bytes(const uint8_t* data, size_t length) { m_bytes.insert(m_bytes.end(), data, data + length); }
    // Copies at most limit bytes, with no padding and no terminator; an empty text writes nothing.
    void Text(const std::string& text, size_t limit)
    {
        const size_t n = std::min(text.size(), limit);
        Bytes(reinterpret_cast<const uint8_t*>(text.data()), n);
    }
    // A fixed field: the text cut to `width`, the rest zero.
    void Field(const std::string& text, size_t width)
    {
        const size_t n = std::min(text.size(), width);
        Text(text, n);
        m_bytes.insert(m_bytes.end(), width - n, 0);
    }
    // Type, length, value; the value is whatever the callback writes. Values are kept below
    // 256 bytes by the callers.
    template <typename Fill> void Element(uint8_t type, Fill fill)
    {
        U8(type);
        // The length byte is written as a placeholder and patched once the value is in. For
        // example, with lengthAt 10 and a 6-byte value the size becomes 17, and 17 - 10 - 1 = 6.
        const size_t lengthAt = m_bytes.size();
        U8(0);
        fill(*this);
        m_bytes[lengthAt] = static_cast<uint8_t>(m_bytes.size() - lengthAt - 1);
    }
    std::vector<uint8_t>& Data() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

constexpr size_t kTextElementLimit = 255;

// Reserves the largest header plus the payload, then trims to the length FrameBuildPlain reports.
// A length of zero or below leaves an empty frame.
std::vector<uint8_t> PlainV2(const MacAddress& mac, uint16_t command, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame(FRAME_HEADER_MAX + payload.size());
    const FrameAddress address = FrameMacAddress(mac.data());
    const int length =
        FrameBuildPlain(frame.data(), frame.size(), address, command, payload.data(), payload.size());
    frame.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return frame;
}

} // namespace

// Keeps the last four decimal digits and puts one in each nibble: 135 gives 0x0135 and 12345 gives
// 0x2345.
uint16_t ToHexCodedDecimal(uint16_t value)
{
    value = static_cast<uint16_t>(value % 10000);
    return static_cast<uint16_t>((value / 1000) << 12 | (value / 100 % 10) << 8 | (value / 10 % 10) << 4 |
                                 value % 10);
}

// The fields come to 66 bytes, with the description zero-padded to 32, and two zero bytes make the
// 68 of V1_STATUS_DATA_LENGTH. Here the product number goes as a plain integer, unlike v2.
std::vector<uint8_t> EncodeV1StatusReply(const GatewayRecord& record, uint32_t uptime)
{
    ByteWriter w;
    w.U8(record.m_type);
    w.U16(record.m_pid);
    w.U8(record.m_swMajor);
    w.U8(record.m_swMinor);
    w.U16(record.m_revYear);
    w.U8(record.m_revMonth);
    w.U8(record.m_revDay);
    w.Bytes(record.m_mac.data(), record.m_mac.size());
    w.U32(record.m_ip);
    w.U32(record.m_netmask);
    w.U32(record.m_gateway);
    w.Field(record.m_description, 32);
    w.U16(record.m_port);
    w.U8(record.m_encryption ? 1 : 0);
    w.U32(uptime);
    w.U16(0);
    return BuildV1Frame(V1_STATUS_REPLY, record.m_mac, w.Data());
}

std::vector<uint8_t> EncodeV1Answer(const MacAddress& mac, uint8_t letter)
{
    return BuildV1Frame(V1_ANSWER, mac, &letter, 1);
}

std::vector<uint8_t> EncodeV1Accepted(const MacAddress& mac)
{
    return BuildV1Frame(V1_ACCEPTED, mac, nullptr, 0);
}

// A marker byte comes first, then the key in a zero-padded field of V1_KEY_TEXT_LENGTH bytes.
std::vector<uint8_t> EncodeV1KeyReply(const MacAddress& mac, const std::string& key)
{
    ByteWriter w;
    w.U8(V1_KEY_REPLY_KEY);
    w.Field(key, V1_KEY_TEXT_LENGTH);
    return BuildV1Frame(V1_KEY_REPLY, mac, w.Data());
}

// A 10-byte identity block, with the product number hex-coded, comes before the elements, which
// follow in a fixed order.
std::vector<uint8_t> EncodeV2StatusReply(const GatewayRecordV2& r, uint32_t uptime)
{
    ByteWriter w;
    w.Field(r.m_productCode, 3);
    w.U16(ToHexCodedDecimal(r.m_pid));
    w.U8(r.m_swMajor);
    w.U8(r.m_swMinor);
    w.U16(r.m_revYear);
    w.U8(r.m_revMonth);
    w.U8(r.m_revDay);

    // The description is cut to 32 bytes; the hostname and domain are cut to 255, the most one
    // length byte can state.
    w.Element(TLV_DESCRIPTION, [&](ByteWriter& v) { v.Text(r.m_description, 32); });
    w.Element(TLV_HOSTNAME, [&](ByteWriter& v) { v.Text(r.m_hostname, kTextElementLimit); });
    w.Element(TLV_DOMAIN, [&](ByteWriter& v) { v.Text(r.m_domain, kTextElementLimit); });
    // The kind byte comes first, so the text gets at most 254 bytes and the value stays within
    // 255. An unknown kind sends the kind byte alone.
    w.Element(TLV_REG_ADDRESS, [&](ByteWriter& v) {
        v.U8(static_cast<uint32_t>(r.m_regKind));
        if (r.m_regKind == REG_HOSTNAME) {
            v.Text(r.m_regText, kTextElementLimit - 1);
        } else if (r.m_regKind == REG_IPV4) {
            v.Bytes(r.m_regIpv4.data(), r.m_regIpv4.size());
        } else if (r.m_regKind == REG_IPV6) {
            v.Bytes(r.m_regIpv6.data(), r.m_regIpv6.size());
        }
    });
    // A leading 1, then hostname.domain, or the hostname alone when the domain is empty.
    w.Element(TLV_HOST_STATUS, [&](ByteWriter& v) {
        v.U8(1);
        const std::string full = r.m_domain.empty() ? r.m_hostname : r.m_hostname + "." + r.m_domain;
        v.Text(full, kTextElementLimit - 1);
    });
    w.Element(20, [](ByteWriter& v) {
        static constexpr uint8_t kValue[] = {0x03, 0x03, 0x01, 0x01, 0x01, 0xFF, 0xFF, 0xFE, 0xDA};
        v.Bytes(kValue, sizeof kValue);
    });
    w.Element(TLV_MAC, [&](ByteWriter& v) { v.Bytes(r.m_mac.data(), r.m_mac.size()); });
    w.Element(TLV_NET_FLAGS, [&](ByteWriter& v) { v.U8(r.m_netFlags); });
    w.Element(TLV_STATIC_IPV4, [&](ByteWriter& v) {
        v.U32(r.m_staticIp);
        v.U32(r.m_staticNetmask);
        v.U32(r.m_staticGateway);
    });
    w.Element(TLV_CURRENT_IPV4, [&](ByteWriter& v) {
        v.U32(r.m_ip);
        v.U32(r.m_netmask);
        v.U32(r.m_gateway);
    });
    w.Element(TLV_STATIC_DNS, [&](ByteWriter& v) {
        v.U32(r.m_dns1);
        v.U32(r.m_dns2);
    });
    w.Element(TLV_CURRENT_DNS, [&](ByteWriter& v) {
        v.U32(r.m_currentDns1);
        v.U32(r.m_currentDns2);
    });
    w.Element(TLV_PORT, [&](ByteWriter& v) { v.U16(r.m_port); });
    w.Element(TLV_STATUS_13, [&](ByteWriter& v) { v.U16(r.m_status13); });
    w.Element(TLV_UPTIME, [&](ByteWriter& v) { v.U32(uptime); });
    w.Element(TLV_STATUS_15, [&](ByteWriter& v) { v.U32(r.m_status15); });
    w.Element(TLV_PASSWORD_CHECK, [&](ByteWriter& v) { v.U32(r.m_passwordCheck); });
    w.Element(TLV_KEY_CHECK, [&](ByteWriter& v) { v.U32(r.m_keyCheck); });
    w.Element(TLV_COUNTERS, [&](ByteWriter& v) {
        for (uint64_t counter : r.m_counters) {
            v.U64(counter);
        }
    });
    // Kind 1 is a single byte. Any other kind adds 16 bytes: code, product number, version, date
    // and five zeros.
    w.Element(TLV_MODULE_INFO, [&](ByteWriter& v) {
        v.U8(r.m_moduleKind);
        if (r.m_moduleKind != 1) {
            v.Field(r.m_moduleCode, 3);
            v.U16(r.m_modulePid);
            v.U16(r.m_moduleVersion);
            v.U16(r.m_moduleYear);
            v.U8(r.m_moduleMonth);
            v.U8(r.m_moduleDay);
            v.U32(0); // five trailing bytes the tool does not use
            v.U8(0);
        }
    });
    // Variant 0 and ID number 0 send no element at all.
    if (r.m_variant >= 1 && r.m_variant <= 4) {
        w.Element(TLV_VARIANT, [&](ByteWriter& v) { v.U16(static_cast<uint32_t>(r.m_variant)); });
    }
    if (r.m_idNumber != 0) {
        w.Element(TLV_ID_NUMBER, [&](ByteWriter& v) {
            v.U16(0x8A31);
            v.U16(r.m_idNumber);
        });
    }
    w.Element(23, [](ByteWriter& v) { v.U8(0); });
    return PlainV2(r.m_mac, V2_STATUS_REPLY, w.Data());
}

// The payload is 28 bytes: 4 from the hash, the key check, the session value and the 16-byte key.
std::vector<uint8_t> EncodeV2SessionReply(const MacAddress& mac, const std::array<uint8_t, 20>& passwordHash,
                                          uint32_t keyCheck, uint32_t sessionValue,
                                          const std::array<uint8_t, 16>& sessionKey)
{
    ByteWriter w;
    w.Bytes(passwordHash.data() + 16, 4);
    w.U32(keyCheck);
    w.U32(sessionValue);
    w.Bytes(sessionKey.data(), sessionKey.size());
    return PlainV2(mac, V2_SESSION_REPLY, w.Data());
}

std::vector<uint8_t> EncodeV2Ack(const MacAddress& mac, uint16_t command)
{
    ByteWriter w;
    w.U16(command);
    return PlainV2(mac, V2_ACK, w.Data());
}

// The payload is three bytes, the refused command and then the reason. An ACK carries only the two
// command bytes.
std::vector<uint8_t> EncodeV2Nak(const MacAddress& mac, uint16_t command, NakReason reason)
{
    ByteWriter w;
    w.U16(command);
    w.U8(static_cast<uint8_t>(reason));
    return PlainV2(mac, V2_NAK, w.Data());
}

} // namespace quarnel
