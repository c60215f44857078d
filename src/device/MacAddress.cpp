/*
 * Formats a MAC address as text and reads it back in two ways. ParseMacText is lenient and matches
 * the texts MacText makes. ParseMacTextStrict accepts only the exact forms a person may type.
 */
#include "device/MacAddress.h"

#include "device/HexDigit.h"

#include <algorithm>

namespace quarnel {

namespace {

uint8_t HexPair(char high, char low)
{
    const int first = HexDigitValue(high);
    if (first < 0) {
        return 0;
    }
    const int second = HexDigitValue(low);
    // If the first digit is not hex, the pair reads 0. If only the second is not hex, the first
    // digit's value stands alone, so "ax" gives 0x0a.
    return static_cast<uint8_t>(second < 0 ? first : first * 16 + second);
}

} // namespace

std::string MacText(const MacAddress& mac)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(MAC_TEXT_LENGTH);
    for (size_t i = 0; i < mac.size(); ++i) {
        if (i > 0) {
            text += ':';
        }
        text += kDigits[mac[i] >> 4];
        text += kDigits[mac[i] & 0xF];
    }
    return text;
}

size_t ParseMacText(std::string_view text, uint8_t* out, size_t count)
{
    if (out == nullptr) {
        return 0;
    }
    // No more than six bytes are ever written, whatever count the caller passes.
    count = std::min<size_t>(count, 6);
    size_t written = 0;
    // The character after each pair is skipped without being looked at. A text that ends right
    // after a pair stops the loop, so a trailing group with no separator is still read.
    while (written < count && text.size() >= 2) {
        out[written++] = HexPair(text[0], text[1]);
        if (text.size() <= 2) {
            break;
        }
        text.remove_prefix(3);
    }
    return written;
}

MacAddress ParseMacText(std::string_view text)
{
    MacAddress mac{};
    ParseMacText(text, mac.data(), mac.size());
    return mac;
}

std::optional<MacAddress> ParseMacTextStrict(std::string_view text)
{
    size_t step = 0;
    // The separated form is chosen by its length of 17 and a ':' or '-' in the third place. Groups
    // then start every 3 characters, and in the unseparated 12-character form every 2.
    if (text.size() == MAC_TEXT_LENGTH && (text[2] == ':' || text[2] == '-')) {
        step = 3;
    } else if (text.size() == 12) {
        step = 2;
    } else {
        return std::nullopt;
    }
    MacAddress mac{};
    for (size_t i = 0; i < mac.size(); ++i) {
        const size_t at = i * step;
        const int high = HexDigitValue(text[at]);
        const int low = HexDigitValue(text[at + 1]);
        // Every later separator must match the third character, so "aa:bb-cc:dd:ee:ff" is
        // rejected.
        if (high < 0 || low < 0 || (step == 3 && i > 0 && text[at - 1] != text[2])) {
            return std::nullopt;
        }
        mac[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return mac;
}

} // namespace quarnel
