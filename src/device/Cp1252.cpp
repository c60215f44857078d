/*
 * Converts text between Windows-1252 bytes and UTF-8 in both directions through the one shared
 * table HIGH_CONTROLS. Cp1252ToUtf8 turns each byte into one character, with bytes 80-9F looked up
 * in the table and every other byte taken as its own value, and AppendUtf8 writes that character.
 * Utf8ToCp1252 reads one sequence at a time with DecodeUtf8 and turns each character back into one
 * byte with ToCp1252. Each malformed sequence and each character with no byte form becomes '?'.
 */
#include "device/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarnel {

namespace {

// Characters of the bytes 80-9F. The five bytes the code page leaves undefined keep their own value.
constexpr std::array<char32_t, 32> HIGH_CONTROLS{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, so it needs a value below 0x10000. Every caller passes either a byte
// value or a table entry, and all of these are below that. For example, 0x20AC gives E2, then
// 0x80|0x02 = 82, then 0x80|0x2C = AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// ASCII and A0-FF are kept as they are, since Windows-1252 and Unicode agree there. Any other
// value is looked up by a linear search of the 32 entries, and its index plus 0x80 is the byte.
// U+0081 finds its own slot and gives 0x81. U+0080 is not in the table, because slot 0 holds
// U+20AC, so it becomes '?'.
int ToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    for (size_t i = 0; i < HIGH_CONTROLS.size(); ++i) {
        if (HIGH_CONTROLS[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return '?';
}

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 when it is malformed (overlong forms,
// surrogates and values above U+10FFFF included).
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& c)
{
    const auto lead = static_cast<uint8_t>(text[pos]);
    size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // C0 and C1 could only start overlong two-byte forms, and F5-FF would exceed U+10FFFF. A
    // continuation byte 80-BF in lead position also falls to the else branch and is rejected.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // This checks that every continuation byte the lead promises lies inside the text before any
    // of them is read.
    if (text.size() - pos < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3Fu);
    }
    // The minimum catches overlong three- and four-byte forms. For example, E0 80 80 builds 0,
    // which is below 0x800, so it is rejected.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    // Nearly every text from a gateway is plain ASCII, the same in both.
    if (std::all_of(bytes.begin(), bytes.end(), [](char ch) { return static_cast<uint8_t>(ch) < 0x80; })) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        // Byte 0x80 becomes U+20AC, written as three bytes, while byte 0xE9 becomes U+00E9,
        // written as C3 A9.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? HIGH_CONTROLS[b - 0x80] : char32_t{b});
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        const size_t length = DecodeUtf8(utf8, pos, c);
        // Only one byte is skipped after a failure, so decoding picks up again at the next byte. A
        // lead E2 cut off after 82 therefore gives two '?', one for each byte.
        if (length == 0) {
            out.push_back('?');
            ++pos;
            continue;
        }
        out.push_back(static_cast<char>(ToCp1252(c)));
        pos += length;
    }
    return out;
}

} // namespace quarnel
