#pragma once

#include "device/GatewayRecord.h"
#include "device/MacAddress.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>

namespace quarnel {

// A gateway's place in the table and its rows: the whole MAC address, first byte in the most
// significant of its 48 bits. Two gateways that differ only in their first two bytes are two
// gateways; a key of fewer bytes let one replace the other.
using GatewayKey = uint64_t;

constexpr GatewayKey KeyOf(const MacAddress& mac)
{
    GatewayKey key = 0;
    for (const uint8_t byte : mac) {
        key = key << 8 | byte;
    }
    return key;
}

inline GatewayKey KeyOf(const GatewayRecord& record)
{
    return KeyOf(record.m_mac);
}

// Every gateway that answered since the last search started, by GatewayKey. The table owns its
// records; v2 records are GatewayRecordV2 behind the base type. A gateway heard on several
// adapters is stored once, as the adapter its requests go out on heard it.
//
// Polymorphic allocator: the view keeps the tree's nodes together in a pool of their own. Spread
// among the records on the heap, an insert into a table of thousands missed the cache at nearly
// every level of the tree; with the nodes together a new gateway's reply costs about a quarter
// less to take in.
using DeviceTable = std::pmr::map<GatewayKey, std::unique_ptr<GatewayRecord>>;

} // namespace quarnel
