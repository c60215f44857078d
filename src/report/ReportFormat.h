#pragma once

namespace quarnel {

enum class OutputFormat
{
    Table,
    Csv,
    Json
};

// How a CSV report is laid out. The command line writes plain comma-separated text for scripts;
// a file meant for a spreadsheet set to Danish needs `;` (the comma is the decimal sign there) and
// a UTF-8 byte order mark (without it the spreadsheet reads the file as Windows-1252).
struct CsvStyle
{
    char separator = ',';
    bool byteOrderMark = false;
};

inline constexpr CsvStyle SPREADSHEET_CSV{';', true};

} // namespace quarnel
