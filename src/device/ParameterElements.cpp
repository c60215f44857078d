/*
 * Decodes and encodes the type-length-value elements a v2 gateway exchanges: a type byte, a length
 * byte, then that many value bytes. DecodeElements walks the received elements and hands each one
 * to DecodeElement, which stores the known types in a GatewayRecordV2. A value too short for its
 * layout leaves the earlier field value in place. EncodeParameterSet writes the settable fields
 * back in the same element form. ParseRegAddressText turns a typed registration address into the
 * m_regKind and storage fields that the encoder reads.
 */
#include "device/ParameterElements.h"

#include "device/ByteReader.h"
#include "device/HexDigit.h"
#include "device/Ipv4Address.h"

#include <algorithm>

namespace quarnel {

namespace {

// The value bytes are kept exactly as sent, zero bytes included, with no conversion, so texts stay
// in Windows-1252.
std::string Text(const uint8_t* value, size_t length)
{
    return std::string(reinterpret_cast<const char*>(value), length);
}

void DecodeRegAddress(GatewayRecordV2& r, const ByteReader& v)
{
    const size_t length = v.Length();
    if (length == 0) {
        return;
    }
    // The first value byte is the kind. An IPv4 or IPv6 value too short for its address leaves the
    // record unchanged. A hostname of any length is accepted, and a value holding only the kind
    // byte gives an empty text. An unknown kind is stored with all storage cleared.
    const int kind = v.U8(0);
    if ((kind == REG_IPV4 && length < 1 + r.m_regIpv4.size()) ||
        (kind == REG_IPV6 && length < 1 + r.m_regIpv6.size())) {
        return;
    }
    r.m_regKind = kind;
    // All three storage fields are cleared so that only the new kind's field holds data.
    r.m_regText.clear();
    r.m_regIpv4.fill(0);
    r.m_regIpv6.fill(0);
    if (kind == REG_HOSTNAME) {
        std::string text;
        for (size_t i = 1; i < length; ++i) {
            text.push_back(static_cast<char>(v.U8(i)));
        }
        r.m_regText = std::move(text);
    } else if (kind == REG_IPV4) {
        for (size_t i = 0; i < r.m_regIpv4.size(); ++i) {
            r.m_regIpv4[i] = v.U8(1 + i);
        }
    } else if (kind == REG_IPV6) {
        for (size_t i = 0; i < r.m_regIpv6.size(); ++i) {
            r.m_regIpv6[i] = v.U8(1 + i);
        }
    }
}

void DecodeModuleInfo(GatewayRecordV2& r, const ByteReader& v)
{
    if (v.Length() == 0) {
        return;
    }
    r.m_moduleKind = v.U8(0);
    // Kind 1 means no module. Like a value under 12 bytes, it keeps the other module fields as
    // they were.
    if (r.m_moduleKind == 1 || v.Length() < 12) {
        return;
    }
    r.m_moduleCode = v.ZeroEndedText(1, 3);
    r.m_modulePid = v.U16(4);
    r.m_moduleVersion = v.U16(6);
    r.m_moduleYear = v.U16(8);
    r.m_moduleMonth = v.U8(10);
    r.m_moduleDay = v.U8(11);
}

// One element's value, wholly inside the received bytes. Fixed layouts need at least their size.
void DecodeElement(GatewayRecordV2& r, uint8_t type, const uint8_t* value, size_t length)
{
    const ByteReader v(value, length);
    switch (type) {
    case TLV_DESCRIPTION:
        r.m_description = Text(value, length);
        break;
    case TLV_HOSTNAME:
        r.m_hostname = Text(value, length);
        break;
    case TLV_DOMAIN:
        r.m_domain = Text(value, length);
        break;
    case TLV_REG_ADDRESS:
        DecodeRegAddress(r, v);
        break;
    case TLV_MAC:
        // A value of up to six bytes overwrites only that many leading bytes, so a 4-byte value
        // leaves the last two as they were. A longer value zeroes the whole address.
        if (length <= r.m_mac.size()) {
            std::copy(value, value + length, r.m_mac.begin());
        } else {
            r.m_mac.fill(0);
        }
        break;
    case TLV_NET_FLAGS:
        if (length >= 1) {
            r.m_netFlags = v.U8(0);
        }
        break;
    case TLV_STATIC_IPV4:
        if (length >= 12) {
            r.m_staticIp = v.U32(0);
            r.m_staticNetmask = v.U32(4);
            r.m_staticGateway = v.U32(8);
        }
        break;
    case TLV_CURRENT_IPV4:
        if (length >= 12) {
            r.m_ip = v.U32(0);
            r.m_netmask = v.U32(4);
            r.m_gateway = v.U32(8);
        }
        break;
    case TLV_STATIC_DNS:
        if (length >= 8) {
            r.m_dns1 = v.U32(0);
            r.m_dns2 = v.U32(4);
        }
        break;
    case TLV_CURRENT_DNS:
        if (length >= 4) {
            r.m_currentDns1 = v.U32(0);
            // The second server is optional. A value of 4 to 7 bytes sets it to 0.
            r.m_currentDns2 = length >= 8 ? v.U32(4) : 0;
        }
        break;
    case TLV_PORT:
        if (length >= 2) {
            r.m_port = v.U16(0);
        }
        break;
    case TLV_STATUS_13:
        if (length >= 2) {
            r.m_status13 = v.U16(0);
        }
        break;
    case TLV_UPTIME:
        if (length >= 4) {
            r.m_uptime = v.U32(0);
        }
        break;
    case TLV_STATUS_15:
        if (length >= 4) {
            r.m_status15 = v.U32(0);
        }
        break;
    case TLV_PASSWORD_CHECK:
        if (length >= 4) {
            r.m_passwordCheck = v.U32(0);
        }
        break;
    case TLV_KEY_CHECK:
        if (length >= 4) {
            r.m_keyCheck = v.U32(0);
            // Encryption is shown as on exactly when the key check is nonzero.
            r.m_encryption = r.m_keyCheck != 0;
        }
        break;
    case TLV_MODULE_INFO:
        DecodeModuleInfo(r, v);
        break;
    case TLV_COUNTERS:
        // All eight counters need 64 bytes. A shorter value changes none of them.
        if (length >= 8 * r.m_counters.size()) {
            for (size_t i = 0; i < r.m_counters.size(); ++i) {
                r.m_counters[i] = v.U64(8 * i);
            }
        }
        break;
    case TLV_VARIANT:
        if (length >= 2) {
            const uint16_t variant = v.U16(0);
            // A variant outside 1 to 4 is ignored, so the earlier value stays, and that is 0 for a
            // new record.
            if (variant >= 1 && variant <= 4) {
                r.m_variant = variant;
            }
        }
        break;
    case TLV_ID_NUMBER:
        if (length >= 4) {
            // Only bytes 2 and 3 of the four-byte value are kept.
            r.m_idNumber = v.U16(2);
        }
        break;
    default: // TLV_HOST_STATUS and every type not listed: nothing to keep
        break;
    }
}

void PutElement(std::vector<uint8_t>& out, uint8_t type, const uint8_t* value, size_t length)
{
    out.push_back(type);
    // The length goes into one byte, so a value longer than 255 bytes would get a length byte that
    // no longer matches it.
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), value, value + length);
}

void PutText(std::vector<uint8_t>& out, uint8_t type, const std::string& text, size_t length)
{
    PutElement(out, type, reinterpret_cast<const uint8_t*>(text.data()), length);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // The most significant byte is written first, so 0xC0A80102 gives C0 A8 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Eight groups of four hex digits with a colon after each of the first seven.
bool ParseIpv6Groups(std::string_view text, std::array<uint8_t, 16>& out)
{
    // The 39 characters are eight groups of four digits plus seven colons, and each group starts 5
    // characters after the one before. The last group has no colon to check.
    constexpr size_t TEXT_LENGTH = 39;
    if (text.size() != TEXT_LENGTH) {
        return false;
    }
    std::array<uint8_t, 16> bytes{};
    for (size_t group = 0; group < 8; ++group) {
        const size_t start = group * 5;
        if (group < 7 && text[start + 4] != ':') {
            return false;
        }
        unsigned value = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int digit = HexDigitValue(text[start + i]);
            if (digit < 0) {
                return false;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes[2 * group] = static_cast<uint8_t>(value >> 8);
        bytes[2 * group + 1] = static_cast<uint8_t>(value);
    }
    // The output is written only once the whole text has been read, so a failure leaves it
    // untouched.
    out = bytes;
    return true;
}

} // namespace

size_t DecodeElements(GatewayRecordV2& record, const uint8_t* data, size_t length)
{
    // The result is the number of bytes counted as used. A null pointer gives 0, and an element
    // with length 0 is valid and moves the walk on by 2.
    if (data == nullptr) {
        return 0;
    }
    size_t consumed = 0;
    while (consumed < length) {
        const size_t left = length - consumed;
        // A type byte without its length byte, or a value cut off by the end of the datagram, is not
        // decoded: only the received bytes are read.
        if (left < 2 || left - 2 < data[consumed + 1]) {
            // The cut-off tail counts as used but is not decoded. For example, 01 03 41 42 leaves
            // 2 value bytes where 3 are declared, so the call returns 4 without decoding anything.
            return length;
        }
        const uint8_t type = data[consumed];
        const uint8_t valueLength = data[consumed + 1];
        DecodeElement(record, type, data + consumed + 2, valueLength);
        consumed += 2u + valueLength;
    }
    return consumed;
}

std::optional<std::vector<uint8_t>> EncodeParameterSet(const GatewayRecordV2& record)
{
    // Texts over their limits are refused before anything is written, so no partial output is ever
    // returned.
    if (record.m_description.size() > V2_DESCRIPTION_MAX || record.m_hostname.size() > V2_TEXT_MAX ||
        record.m_domain.size() > V2_TEXT_MAX ||
        (record.m_regKind == REG_HOSTNAME && record.m_regText.size() > V2_REG_TEXT_MAX)) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(64 + record.m_description.size() + record.m_hostname.size() + record.m_domain.size() +
                record.m_regText.size());
    // Elements are written in a fixed order: description, flags, hostname, domain, registration
    // address, static IPv4 and static DNS when their bits are set, then port.
    PutText(out, TLV_DESCRIPTION, record.m_description, record.m_description.size());
    PutElement(out, TLV_NET_FLAGS, &record.m_netFlags, 1);
    PutText(out, TLV_HOSTNAME, record.m_hostname, record.m_hostname.size());
    PutText(out, TLV_DOMAIN, record.m_domain, record.m_domain.size());

    // The value starts with the kind byte. Kind 0 gives a one-byte value, while an IPv4 address
    // gives five bytes.
    std::vector<uint8_t> reg{static_cast<uint8_t>(record.m_regKind)};
    if (record.m_regKind == REG_HOSTNAME) {
        reg.insert(reg.end(), record.m_regText.begin(), record.m_regText.end());
    } else if (record.m_regKind == REG_IPV4) {
        reg.insert(reg.end(), record.m_regIpv4.begin(), record.m_regIpv4.end());
    } else if (record.m_regKind == REG_IPV6) {
        reg.insert(reg.end(), record.m_regIpv6.begin(), record.m_regIpv6.end());
    }
    PutElement(out, TLV_REG_ADDRESS, reg.data(), reg.size());

    // Because SetDhcp(false) sets both bits, a record set through the setters that sends static
    // IPv4 also sends static DNS.
    if ((record.m_netFlags & FLAG_STATIC_IP) != 0) {
        out.push_back(TLV_STATIC_IPV4);
        out.push_back(12);
        PutU32(out, record.m_staticIp);
        PutU32(out, record.m_staticNetmask);
        PutU32(out, record.m_staticGateway);
    }
    if ((record.m_netFlags & FLAG_STATIC_DNS) != 0) {
        out.push_back(TLV_STATIC_DNS);
        out.push_back(8);
        PutU32(out, record.m_dns1);
        PutU32(out, record.m_dns2);
    }
    // The port is written most significant byte first, so 7272 gives 1C 68.
    const uint8_t port[2] = {static_cast<uint8_t>(record.m_port >> 8), static_cast<uint8_t>(record.m_port)};
    PutElement(out, TLV_PORT, port, sizeof port);
    return out;
}

void ParseRegAddressText(GatewayRecordV2& record, std::string_view text)
{
    // A 39-character text is tried as IPv6 groups first and is otherwise taken as a hostname. In
    // both cases the text itself is also kept in m_regText.
    if (text.size() == 39) {
        std::array<uint8_t, 16> ipv6{};
        if (ParseIpv6Groups(text, ipv6)) {
            record.m_regKind = REG_IPV6;
            record.m_regIpv6 = ipv6;
        } else {
            record.m_regKind = REG_HOSTNAME;
        }
        record.m_regText = std::string(text);
        return;
    }
    // The IPv4 branch leaves m_regText as it was. The encoder sends only the storage field of the
    // chosen kind, so that old text is never sent.
    if (const std::optional<uint32_t> address = ParseIpv4Address(text)) {
        record.m_regKind = REG_IPV4;
        for (size_t i = 0; i < 4; ++i) {
            record.m_regIpv4[i] = static_cast<uint8_t>(*address >> (24 - 8 * i));
        }
        return;
    }
    // Any other text, the empty text included, becomes a hostname.
    record.m_regKind = REG_HOSTNAME;
    record.m_regText = std::string(text);
}

} // namespace quarnel
