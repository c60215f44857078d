#pragma once

#include <cstddef>

namespace quarnel {

// White space as the C library's isspace sees it in the "C" locale (space, tab, LF, VT, FF, CR),
// independent of the user's locale: texts typed for a gateway are trimmed the way its firmware
// trims them.
constexpr bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace quarnel
