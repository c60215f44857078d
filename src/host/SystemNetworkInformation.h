#pragma once

#include "discovery/core/NetworkInformation.h"

#include <memory>

namespace quarnel {

// The adapters and PC information of the platform the program runs on: IP Helper on Windows, the
// kernel's interface list and its files on Linux. Only the composition roots build it; everything
// below them takes a NetworkInformation.
std::unique_ptr<NetworkInformation> CreateSystemNetworkInformation();

} // namespace quarnel
