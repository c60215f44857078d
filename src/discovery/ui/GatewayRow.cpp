#include "discovery/ui/GatewayRow.h"

#include "device/GatewayRecord.h"

namespace quarnel {

GatewayRow GatewayRow::FromRecord(GatewayKey key, const GatewayRecord& record, uint64_t revision,
                                  const GatewayRow* previous)
{
    GatewayRow row;
    row.key = key;
    row.revision = revision;
    row.uptime = record.m_uptime;
    row.ip = record.m_ip;
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        const auto at = static_cast<size_t>(column);
        row.texts[at] = previous != nullptr ? GatewayColumnText(record, column, previous->texts[at])
                                            : GatewayColumnText(record, column);
    }
    return row;
}

int CompareRows(const GatewayRow& a, const GatewayRow& b, int column)
{
    if (column == COLUMN_UPTIME) {
        // Compared as numbers: a signed difference of two unsigned uptimes wraps for large
        // values and would make the order inconsistent.
        return a.uptime < b.uptime ? -1 : (a.uptime > b.uptime ? 1 : 0);
    }
    if (column == COLUMN_IP) {
        // Last octet first, so addresses on one subnet sort by their host part.
        for (int shift = 0; shift < 32; shift += 8) {
            const int octetA = static_cast<int>((a.ip >> shift) & 0xFF);
            const int octetB = static_cast<int>((b.ip >> shift) & 0xFF);
            if (octetA != octetB) {
                return octetA - octetB;
            }
        }
        return 0;
    }
    if (column < 0 || column >= GATEWAY_COLUMN_COUNT) {
        return 0;
    }
    const auto index = static_cast<size_t>(column);
    return a.texts[index].compare(b.texts[index], Qt::CaseInsensitive);
}

} // namespace quarnel
