/*
 * Turns column indexes into header texts and a record's cell texts. One header table serves both
 * the list and the reports, ColumnBytes picks a record's raw Windows-1252 text for each list
 * column, and the text functions convert it, reusing a caller's equal QString where they can.
 */
#include "discovery/core/GatewayColumns.h"

#include "device/GatewayRecord.h"
#include "device/WireText.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarnel {

namespace {

// Indexed by column value: the first twelve follow GatewayColumn, the rest ReportColumn, so
// reordering either enum needs the same change here.
const std::array<const char*, REPORT_COLUMN_COUNT> HEADERS = {
    // The list's own.
    "Type",
    "Beskrivelse",
    "ID-nummer",
    "Software",
    "Revision",
    "MAC adresse",
    "IP adresse",
    "Netmaske",
    "Gateway",
    "Port",
    "Oppetid",
    "Kryptering",
    // Reports' and plans'.
    "Netværkskort",
    "Hostnavn",
    "Domæne",
    "Registreringsadresse",
    "DHCP",
    "DNS",
};

std::string ColumnBytes(const GatewayRecord& record, int column)
{
    switch (column) {
    case COLUMN_TYPE:
        return record.GetTypeName();
    case COLUMN_DESCRIPTION:
        return record.m_description;
    case COLUMN_ID_NUMBER:
        return record.GetIdText();
    case COLUMN_SOFTWARE:
        return record.GetSoftwareText();
    case COLUMN_REVISION:
        return record.GetRevisionText();
    case COLUMN_MAC:
        return record.GetMacText();
    case COLUMN_IP:
        return record.GetIpText();
    case COLUMN_NETMASK:
        return record.GetNetmaskText();
    case COLUMN_GATEWAY:
        return record.GetGatewayText();
    case COLUMN_PORT:
        return record.GetPortText();
    case COLUMN_UPTIME:
        return record.GetUptimeText();
    case COLUMN_ENCRYPTION:
        return record.GetEncryptionText();
    // Report columns, 12 onward, have no cell text here.
    default:
        return {};
    }
}

} // namespace

QString GatewayColumnHeader(int column)
{
    // A negative index also reaches ColumnHeader, which returns empty for it.
    return column < GATEWAY_COLUMN_COUNT ? ColumnHeader(column) : QString();
}

QString ColumnHeader(int column)
{
    if (column < 0 || column >= REPORT_COLUMN_COUNT) {
        return {};
    }
    return QString::fromUtf8(HEADERS[static_cast<size_t>(column)]);
}

QString GatewayColumnText(const GatewayRecord& record, int column)
{
    return GatewayColumnText(record, column, QString());
}

QString GatewayColumnText(const GatewayRecord& record, int column, const QString& known)
{
    // Windows-1252 and Latin-1 differ only in the bytes 80-9F; without those the bytes are the
    // characters, and the list makes a dozen texts per gateway.
    const std::string bytes = ColumnBytes(record, column);
    // The mask 0xE0 keeps the top three bits, so exactly 0x80-0x9F match: 0x9F gives 0x80 and is
    // caught, while 0xA0 gives 0xA0 and passes.
    if (std::none_of(bytes.begin(), bytes.end(), [](char ch) { return (static_cast<uint8_t>(ch) & 0xE0) == 0x80; })) {
        const QLatin1StringView latin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // Comparing against the view allocates nothing, and returning known shares its data.
        return known == latin1 ? known : QString(latin1);
    }
    QString text = QString::fromStdString(Cp1252ToUtf8(bytes));
    return text == known ? known : text;
}

std::string GatewayColumnUtf8(const GatewayRecord& record, int column)
{
    // No Latin-1 shortcut here: the bytes always go through Cp1252ToUtf8.
    return Cp1252ToUtf8(ColumnBytes(record, column));
}

} // namespace quarnel
