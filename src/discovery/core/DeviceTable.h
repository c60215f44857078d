#pragma once

#include "device/ComServerVer1.h"

#include <cstdint>
#include <map>
#include <memory>

namespace quarnel {

// Every gateway that answered since the last search started, keyed by DeviceKey (MAC bytes 2-5,
// big-endian). The table owns its records; v2 records are ComServerVer2 behind the base type.
using DeviceTable = std::map<uint32_t, std::unique_ptr<ComServerVer1>>;

} // namespace quarnel
