#pragma once

#include "host/ExecutablePath.h"

namespace quarnel {

// The running executable's file name, however long the path.
std::string RunningExecutableFileName();

// Network drives and their universal names, as Windows knows them.
class WindowsPathSystem final : public PathSystem
{
public:
    bool IsNetworkPath(const std::string& path) override;
    std::optional<std::string> UniversalName(const std::string& path) override;
};

} // namespace quarnel
