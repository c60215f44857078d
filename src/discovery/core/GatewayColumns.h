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

// The columns that reports and plans have beyond the list's own, numbered on from them: one table
// holds the header of every column, so a plan names a column exactly as the list and the reports
// written from it do.
enum ReportColumn : int
{
    COLUMN_ADAPTER = GATEWAY_COLUMN_COUNT, // the adapter a gateway answered on, in reports
    // The v2 settings that a plan may set and the list does not show.
    COLUMN_HOSTNAME,
    COLUMN_DOMAIN,
    COLUMN_REG_ADDRESS,
    COLUMN_DHCP,
    COLUMN_DNS,
};
inline constexpr int REPORT_COLUMN_COUNT = COLUMN_DNS + 1;

// Header text of a column of the list ("Type", "Beskrivelse", ...); empty past the list's twelve.
QString GatewayColumnHeader(int column);
// Header text of any column, the list's own and the ones reports and plans add; empty for an index
// out of range.
QString ColumnHeader(int column);

// Cell text of a record in a column, converted from the record's Windows-1252 bytes; empty for an
// index out of range.
QString GatewayColumnText(const GatewayRecord& record, int column);
// The same, but `known` itself when the text equals it: a row made again for a gateway that
// answered again keeps most of its texts, and sharing them spares making each one anew.
QString GatewayColumnText(const GatewayRecord& record, int column, const QString& known);
// The same text as UTF-8 bytes, for writers that need no QString.
std::string GatewayColumnUtf8(const GatewayRecord& record, int column);

} // namespace quarnel
