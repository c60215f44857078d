/*
 * Reads strict dotted-quad text into a 32-bit value and formats such a value back, with the first
 * octet held in the most significant byte both ways.
 */
#include "device/Ipv4Address.h"

#include <charconv>

namespace quarnel {

std::optional<uint32_t> ParseIpv4Address(std::string_view text)
{
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.') {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
        size_t digits = 0;
        // Scanning stops at four digits, so a run of four or more digits fails the check below and
        // is never read as a number. Leading zeros are read as decimal, so "010" gives 10.
        while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') {
            ++digits;
        }
        if (digits == 0 || digits > 3) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (size_t i = 0; i < digits; ++i) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        if (value > 255) {
            return std::nullopt;
        }
        address = (address << 8) | value;
        text.remove_prefix(digits);
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return address;
}

std::string Ipv4Text(uint32_t address)
{
    std::string text;
    text.reserve(15);
    char digits[4];
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Each octet takes one to three digits, and these always fit the four-character buffer.
        text.append(digits, std::to_chars(digits, digits + sizeof digits, (address >> shift) & 0xFFu).ptr);
        if (shift > 0) {
            text += '.';
        }
    }
    return text;
}

} // namespace quarnel
