#include "host/win/WindowsPathSystem.h"

#include "host/win/WideText.h"

#include <shlwapi.h>
#include <vector>
#include <winnetwk.h>

namespace quarnel {

namespace {

constexpr DWORD UNIVERSAL_NAME_BUFFER_BYTES = 1024;

} // namespace

std::string RunningExecutableFileName()
{
    // A path cut at the buffer's end would name another file in the rule, so the buffer grows
    // until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return Utf8FromWide(buffer.data(), static_cast<int>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool WindowsPathSystem::IsNetworkPath(const std::string& path)
{
    return PathIsNetworkPathW(WideFromUtf8(path).c_str()) != FALSE;
}

std::optional<std::string> WindowsPathSystem::UniversalName(const std::string& path)
{
    // DWORD-aligned storage for the UNIVERSAL_NAME_INFOW the call writes at its start.
    std::vector<DWORD> buffer(UNIVERSAL_NAME_BUFFER_BYTES / sizeof(DWORD));
    DWORD size = UNIVERSAL_NAME_BUFFER_BYTES;
    const std::wstring wide = WideFromUtf8(path);
    if (WNetGetUniversalNameW(wide.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size) != NO_ERROR) {
        return std::nullopt;
    }
    const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
    if (info->lpUniversalName == nullptr) {
        return std::nullopt;
    }
    return Utf8FromWide(info->lpUniversalName);
}

} // namespace quarnel
