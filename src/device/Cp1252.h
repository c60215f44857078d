#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// Texts travel to and from the gateways as Windows-1252 bytes; the records keep them so and only the
// user interface converts, with these two functions.

// Every byte maps to one character. The five bytes Windows-1252 leaves undefined (81 8D 8F 90 9D)
// map to the C1 control characters of the same value, so that every byte string survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters without a Windows-1252 form, and malformed UTF-8 sequences, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

} // namespace quarnel
