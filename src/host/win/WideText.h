/*
 * Converts between the UTF-8 strings the program keeps and the UTF-16 strings Windows's wide calls
 * take. Each direction uses two passes: a first call learns the size, and a second fills a string
 * of exactly that size.
 */
#pragma once

#include <string>
#include <windows.h>

namespace quarnel {

// The program's texts are UTF-8; Windows's wide interfaces take UTF-16.
inline std::wstring WideFromUtf8(const std::string& text)
{
    // Empty input returns an empty string without calling the system at all.
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

inline std::string Utf8FromWide(const wchar_t* text, int length = -1)
{
    if (text == nullptr || length == 0) {
        return {};
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), bytes, nullptr, nullptr);
    // With length -1 the system counts the input's terminating zero, so the converted text ends in
    // a zero byte. For example, L"ab" gives three bytes.
    if (length < 0 && !narrow.empty()) {
        narrow.pop_back(); // the terminating zero counted in
    }
    return narrow;
}

} // namespace quarnel
