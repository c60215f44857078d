#include "report/ReportText.h"

#include <array>
#include <cstdint>

namespace quarnel {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD
constexpr uint8_t C1_LEAD = 0xC2;                          // UTF-8 of U+0080-U+00BF starts so

bool IsC1At(std::string_view utf8, size_t at)
{
    return static_cast<uint8_t>(utf8[at]) == C1_LEAD && at + 1 < utf8.size() &&
           static_cast<uint8_t>(utf8[at + 1]) >= 0x80 && static_cast<uint8_t>(utf8[at + 1]) <= 0x9F;
}

bool IsC0OrDel(uint8_t byte)
{
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

bool IsControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string WithoutControlCharacters(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size(); ++at) {
        if (IsC0OrDel(static_cast<uint8_t>(utf8[at]))) {
            out += REPLACEMENT;
        } else if (IsC1At(utf8, at)) {
            out += REPLACEMENT;
            ++at;
        } else {
            out += utf8[at];
        }
    }
    return out;
}

void AppendJsonString(std::string& out, std::string_view utf8)
{
    static constexpr char HEX[] = "0123456789abcdef";
    const auto escape = [&out](uint8_t code) {
        out += "\\u00";
        out += HEX[code >> 4];
        out += HEX[code & 0xF];
    };
    // Bytes that may need escaping: C0 controls, the quote, the backslash, DEL, and the lead byte
    // of the C1 controls (which also leads other characters).
    static constexpr std::array<bool, 256> SPECIAL = [] {
        std::array<bool, 256> special{};
        for (uint8_t byte = 0; byte < 0x20; ++byte) {
            special[byte] = true;
        }
        special['"'] = special['\\'] = special[0x7F] = special[C1_LEAD] = true;
        return special;
    }();
    out += '"';
    // Runs of ordinary bytes go in whole; only the few that need escaping are looked at singly.
    size_t plain = 0;
    for (size_t at = 0; at < utf8.size(); ++at) {
        const auto byte = static_cast<uint8_t>(utf8[at]);
        if (!SPECIAL[byte]) {
            continue;
        }
        const bool c1 = IsC1At(utf8, at);
        if (byte == C1_LEAD && !c1) {
            continue;
        }
        out.append(utf8.substr(plain, at - plain));
        if (c1) {
            escape(static_cast<uint8_t>(utf8[at + 1]));
            ++at;
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            escape(byte);
        }
        plain = at + 1;
    }
    out.append(utf8.substr(plain));
    out += '"';
}

} // namespace quarnel
