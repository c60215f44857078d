#pragma once

#include "device/GatewayRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>

namespace quarnel {

// Every gateway that answered since the last search started, keyed by DeviceKey (MAC bytes 2-5,
// big-endian). The table owns its records; v2 records are GatewayRecordV2 behind the base type.
//
// Polymorphic allocator: the view keeps the tree's nodes together in a pool of their own. Spread
// among the records on the heap, an insert into a table of thousands missed the cache at nearly
// every level of the tree; with the nodes together a new gateway's reply costs about a quarter
// less to take in.
using DeviceTable = std::pmr::map<uint32_t, std::unique_ptr<GatewayRecord>>;

} // namespace quarnel
