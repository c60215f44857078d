#include "config/core/ParamsVer2Rules.h"

#include "config/core/ParamsVer2Texts.h"

#include <cstdio>

namespace quarnel {
namespace {

bool IsSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Letters, digits, '-' and '.' only; bytes above 127 are refused like any other.
bool HasOnlyNameCharacters(const std::string& text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// One part of a dotted address; false when it holds no number or a character that no base allows.
bool ParseAddressPart(const std::string& part, uint64_t& value)
{
    if (part.empty()) {
        return false;
    }
    unsigned base = 10;
    size_t i = 0;
    if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (part[0] == '0') {
        base = 8;
    }
    value = 0;
    for (; i < part.size(); ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        if (digit >= base) {
            return false;
        }
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string TrimTrailingSpace(std::string text)
{
    while (!text.empty() && IsSpace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

std::vector<const char*> SaveProblems(const ParamsVer2Fields& fields)
{
    std::vector<const char*> problems;
    if (fields.hostname.size() + fields.domain.size() > 253) {
        problems.push_back(texts::kTooLong);
    }
    if (fields.addressMode == 1 && fields.dnsMode == 0) {
        problems.push_back(texts::kFixedNeedsFixedDns);
    }
    if (!fields.domain.empty() && (fields.domain[0] == '-' || fields.domain[0] == '.')) {
        problems.push_back(texts::kDomainStart);
    }
    if (!problems.empty()) {
        return problems;
    }
    if (!HasOnlyNameCharacters(fields.domain)) {
        return {texts::kDomainChars};
    }
    if (!HasOnlyNameCharacters(fields.hostname)) {
        return {texts::kHostnameChars};
    }
    if (!ParsePortText(fields.port)) {
        return {texts::kPortRange};
    }
    return {};
}

std::optional<uint16_t> ParsePortText(const std::string& text)
{
    size_t begin = 0;
    while (begin < text.size() && IsSpace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    const std::string digits = TrimTrailingSpace(text.substr(begin));
    if (digits.empty() || digits.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

uint32_t InetAddrValue(const std::string& text)
{
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const std::string trimmed = TrimTrailingSpace(text);
    std::vector<uint64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = trimmed.find('.', start);
        uint64_t value = 0;
        if (!ParseAddressPart(trimmed.substr(start, dot == std::string::npos ? dot : dot - start), value)) {
            return kNone;
        }
        parts.push_back(value);
        if (dot == std::string::npos) {
            break;
        }
        if (parts.size() == 4) {
            return kNone;
        }
        start = dot + 1;
    }
    // Every part but the last is one octet; the last fills the bytes that remain.
    uint64_t result = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] > 0xFF) {
            return kNone;
        }
        result |= parts[i] << (24 - 8 * i);
    }
    const unsigned lastBits = 32 - 8 * static_cast<unsigned>(parts.size() - 1);
    if (lastBits < 32 && parts.back() >> lastBits != 0) {
        return kNone;
    }
    result |= parts.back();
    return static_cast<uint32_t>(result);
}

std::string DottedText(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

AddressTexts AddressLikePc(const std::string& typedIp, const std::string& pcNetmask,
                           const std::string& pcGateway)
{
    const uint32_t entered = InetAddrValue(typedIp);
    const uint32_t mask = InetAddrValue(pcNetmask);
    const uint32_t gw = InetAddrValue(pcGateway.empty() ? typedIp : pcGateway);
    return {DottedText((gw & mask) | (entered & ~mask)), pcNetmask, pcGateway};
}

std::string DefaultHostnameSuffix(const uint8_t mac[6])
{
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", mac[3], mac[4], mac[5]);
    return text;
}

} // namespace quarnel
