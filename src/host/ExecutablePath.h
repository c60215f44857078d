#pragma once

#include <optional>
#include <string>

namespace quarnel {

// What the system says about a path, for the executable path the firewall rule names. Texts are UTF-8.
class PathSystem
{
public:
    virtual ~PathSystem() = default;
    // The path lies on a network drive (a mapped drive letter or a UNC path).
    virtual bool IsNetworkPath(const std::string& path) = 0;
    // The path's universal form (\\server\share\...); none when the system cannot give it.
    virtual std::optional<std::string> UniversalName(const std::string& path) = 0;
};

// The text that identifies the program in firewall rules, made from the running executable's file
// name: every "\.\" becomes "\", and a path on a network drive becomes its universal form (left as
// it is when that fails). A rule made for the drive-letter path then does not match, because the
// firewall sees the program by its universal path.
std::string BuildExecutablePath(const std::string& moduleFileName, PathSystem& system);

} // namespace quarnel
