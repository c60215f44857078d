#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel {

// The one rule for texts from the network on their way to a terminal or a file: a control
// character (C0, DEL, C1: U+0000-U+001F, U+007F-U+009F) never goes out raw. It could move the
// cursor, retitle the window or make the terminal type into its own input; NUL also breaks
// CSV readers. JSON keeps the text exact by escaping; CSV and the table show U+FFFD instead.
bool IsControlCharacter(char32_t c);

// Both take valid UTF-8, as the records' converters and QString give it.

// The text with every control character replaced by U+FFFD.
std::string WithoutControlCharacters(std::string_view utf8);

// Appends `utf8` as a JSON string: quoted, '"' and '\' escaped, every control character as
// \u00XX.
void AppendJsonString(std::string& out, std::string_view utf8);

} // namespace quarnel
