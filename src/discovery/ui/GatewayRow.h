#pragma once

#include "discovery/core/DeviceTable.h"
#include "discovery/core/GatewayColumns.h"

#include <array>
#include <cstdint>
#include <QString>

namespace quarnel {

class GatewayRecord;

// One list row: the record's key and what the row shows and sorts by, taken from the record
// when its gateway answered.
struct GatewayRow
{
    GatewayKey key = 0;    // the record's GatewayKey
    uint64_t revision = 0; // the record's revision in the device table when the row was made
    uint32_t uptime = 0;   // seconds
    uint32_t ip = 0;       // first octet in the most significant byte
    std::array<QString, GATEWAY_COLUMN_COUNT> texts;
    // The adapters the gateway answered on, as the tooltip names them (the list fills it in).
    QString adapters;
    // Pixel widths the texts need in their columns, extra width included (the list fills them in).
    std::array<int, GATEWAY_COLUMN_COUNT> widths{};

    // `previous`: the gateway's row so far, if it has one; texts that stay the same are shared
    // with it.
    static GatewayRow FromRecord(GatewayKey key, const GatewayRecord& record, uint64_t revision = 0,
                                 const GatewayRow* previous = nullptr);
};

// Sign of the order of a against b in `column`, ascending: uptime by seconds, the IP address
// octet by octet from the last octet, every other column by its text regardless of case.
int CompareRows(const GatewayRow& a, const GatewayRow& b, int column);

} // namespace quarnel
