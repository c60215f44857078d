#pragma once

#include <cstdint>
#include <string_view>

namespace quarnel {

// Year, month and day of the program's build; each field is -1 when the date could not be read.
struct BuildDateRecord
{
    int32_t year = -1;
    int32_t month = -1;
    int32_t day = -1;

    bool operator==(const BuildDateRecord&) const = default;
};

// Filled once at start-up by ReadBuildDate, read by the about box.
extern BuildDateRecord BuildDate;

// Parses a date in the compiler's fixed form ("Jun 12 2020", day possibly space-padded),
// first with English month names and, failing that, with Danish ones.
BuildDateRecord ParseBuildDate(std::string_view text);

// BuildDate := ParseBuildDate of this program's own build date.
void ReadBuildDate();

} // namespace quarnel
