#include "host/ExecutablePath.h"

namespace quarnel {

namespace {

// One pass from left to right, each replacement resuming after the text it matched.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string result;
    size_t at = 0;
    for (size_t found = text.find(from); found != std::string::npos; found = text.find(from, at)) {
        result.append(text, at, found - at).append(to);
        at = found + from.size();
    }
    return result.append(text, at, std::string::npos);
}

} // namespace

std::string BuildExecutablePath(const std::string& moduleFileName, PathSystem& system)
{
    std::string path = ReplaceAll(moduleFileName, "\\.\\", "\\");
    if (system.IsNetworkPath(path)) {
        if (auto universal = system.UniversalName(path)) {
            path = std::move(*universal);
        }
    }
    return path;
}

} // namespace quarnel
