#pragma once

#include <QString>
#include <string>

namespace quarnel {

class GatewayRecord;

// The gateway list's twelve columns, in index order.
enum GatewayColumn : int
{
    COLUMN_TYPE = 0,
    COLUMN_DESCRIPTION = 1,
    COLUMN_ID_NUMBER = 2,
    COLUMN_SOFTWARE = 3,
    COLUMN_REVISION = 4,
    COLUMN_MAC = 5,
    COLUMN_IP = 6, // the link column
    COLUMN_NETMASK = 7,
    COLUMN_GATEWAY = 8,
    COLUMN_PORT = 9,
    COLUMN_UPTIME = 10,
    COLUMN_ENCRYPTION = 11,
};
inline constexpr int GATEWAY_COLUMN_COUNT = 12;

// Header text of a column ("Type", "Beskrivelse", ...); empty for an index out of range.
QString GatewayColumnHeader(int column);

// Cell text of a record in a column, converted from the record's Windows-1252 bytes; empty for an
// index out of range.
QString GatewayColumnText(const GatewayRecord& record, int column);
// The same, but `known` itself when the text equals it: a row made again for a gateway that
// answered again keeps most of its texts, and sharing them spares making each one anew.
QString GatewayColumnText(const GatewayRecord& record, int column, const QString& known);
// The same text as UTF-8 bytes, for writers that need no QString.
std::string GatewayColumnUtf8(const GatewayRecord& record, int column);

} // namespace quarnel
