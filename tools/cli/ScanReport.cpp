/*
 * Turns gateway records and the adapter table into table, csv or JSON text for the command-line
 * tool. Gateway rows take their headers and cell texts from the shared column functions, so table
 * and csv show the same columns. JSON adds every raw field through RecordFields, and appends the
 * v2-only fields when the record is a ComServerVer2. Table output pads columns and blanks control
 * characters, while csv output marks formula-like cells and quotes special characters. FindAdapter
 * resolves an --adapter value against the same adapter table.
 */
#include "ScanReport.h"

#include "device/ComServerVer2.h"
#include "device/WireText.h"
#include "discovery/core/GatewayColumns.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>

namespace quarnel {

namespace {

using Row = QStringList;

// Every byte string that came from a gateway passes through FromWire before it reaches output.
QString Text(const std::string& wireBytes)
{
    return FromWire(wireBytes);
}

// Zero-padded lower-case hex, e.g. Hex(0x2003, 4) gives "2003" and Hex(1, 2) gives "01".
QString Hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

// Each column's width is its longest cell, headers included. Every column but the last is padded
// to that width plus two spaces, and the last is left unpadded. Rows must not have more cells than
// headers, since widths is indexed by column.
QString FormatTable(const Row& headers, const std::vector<Row>& rows)
{
    std::vector<qsizetype> widths(static_cast<size_t>(headers.size()), 0);
    const auto measure = [&](const Row& row) {
        for (qsizetype column = 0; column < row.size(); ++column) {
            auto& width = widths[static_cast<size_t>(column)];
            width = std::max(width, row[column].size());
        }
    };
    measure(headers);
    for (const Row& row : rows) {
        measure(row);
    }
    const auto line = [&](const Row& row) {
        QString text;
        for (qsizetype column = 0; column < row.size(); ++column) {
            // Control characters from a gateway's texts must not move the terminal's cursor.
            QString cell = row[column];
            // Replacing one character with one space keeps the widths measured above correct.
            for (QChar& c : cell) {
                if (c.category() == QChar::Other_Control) {
                    c = QLatin1Char(' ');
                }
            }
            text +=
                column + 1 < row.size() ? cell.leftJustified(widths[static_cast<size_t>(column)] + 2) : cell;
        }
        return text + QLatin1Char('\n');
    };
    QString text = line(headers);
    for (const Row& row : rows) {
        text += line(row);
    }
    return text;
}

// For example =1+1 becomes '=1+1. A cell holding a comma, quote or line break is then wrapped in
// quotes with inner quotes doubled, so a"b becomes "a""b".
QString CsvCell(QString cell)
{
    // A spreadsheet would run a cell that starts like a formula; gateway texts come from the
    // network, so such a cell is marked as plain text.
    if (!cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.front())) {
        cell.prepend(QLatin1Char('\''));
    }
    // The apostrophe is added before quoting, so it lands inside the quotes.
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
        cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))) {
        cell.replace(QLatin1String("\""), QLatin1String("\"\""));
        cell = QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

QString FormatCsv(const Row& headers, const std::vector<Row>& rows)
{
    const auto line = [](const Row& row) {
        QStringList cells;
        for (const QString& cell : row) {
            cells << CsvCell(cell);
        }
        // Always joins with a comma and ends each line with CR LF.
        return cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString text = line(headers);
    for (const Row& row : rows) {
        text += line(row);
    }
    return text;
}

// Headers and rows both run over GATEWAY_COLUMN_COUNT columns, so header and cell indexes always
// line up.
Row GatewayHeaders()
{
    Row headers;
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        headers << GatewayColumnHeader(column);
    }
    return headers;
}

Row GatewayRow(const ComServerVer1& record)
{
    Row row;
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        row << GatewayColumnText(record, column);
    }
    return row;
}

} // namespace

// Lists every v1 field, plus the v2 fields when the record is a ComServerVer2. Revision, check and
// module fields go out as hex text, and counts and flags as JSON numbers. uptime and status15 are
// widened to qint64 so large unsigned 32-bit values stay positive.
QJsonObject RecordFields(const ComServerVer1& record)
{
    QJsonObject fields{
        {"generation", record.m_generation},
        {"type", record.m_type},
        {"productCode", Text(record.m_productCode)},
        {"description", Text(record.m_description)},
        {"idNumber", record.m_idNumber},
        {"pid", record.m_pid},
        {"swMajor", record.m_swMajor},
        {"swMinor", record.m_swMinor},
        {"revYear", Hex(record.m_revYear, 4)},
        {"revMonth", Hex(record.m_revMonth, 2)},
        {"revDay", Hex(record.m_revDay, 2)},
        {"mac", Text(record.GetMacText())},
        {"ip", Text(record.GetIpText())},
        {"netmask", Text(record.GetNetmaskText())},
        {"gateway", Text(record.GetGatewayText())},
        {"port", record.m_port},
        {"uptime", static_cast<qint64>(record.m_uptime)},
        {"encryption", record.m_encryption},
        {"pt44Ip", record.IsPT44Ip()},
    };
    // A plain v1 record stops here with no v2 keys at all, rather than nulls.
    const auto* v2 = dynamic_cast<const ComServerVer2*>(&record);
    if (v2 == nullptr) {
        return fields;
    }
    QJsonArray counters;
    for (const uint64_t counter : v2->m_counters) {
        // JSON numbers lose precision past 2^53; the text keeps every digit.
        counters.append(QString::number(counter));
    }
    fields.insert("hostname", Text(v2->m_hostname));
    fields.insert("domain", Text(v2->m_domain));
    fields.insert("regKind", v2->m_regKind);
    fields.insert("regAddress", Text(v2->GetRegAddressText()));
    fields.insert("netFlags", v2->m_netFlags);
    fields.insert("dhcp", v2->UsesDhcp());
    fields.insert("autoDns", v2->UsesAutoDns());
    fields.insert("staticIp", Text(v2->GetStaticIpText()));
    fields.insert("staticNetmask", Text(v2->GetStaticNetmaskText()));
    fields.insert("staticGateway", Text(v2->GetStaticGatewayText()));
    fields.insert("dns1", Text(v2->GetDns1Text()));
    fields.insert("dns2", Text(v2->GetDns2Text()));
    fields.insert("currentDns1", Text(v2->GetCurrentDns1Text()));
    fields.insert("currentDns2", Text(v2->GetCurrentDns2Text()));
    fields.insert("status13", v2->m_status13);
    fields.insert("status15", static_cast<qint64>(v2->m_status15));
    fields.insert("passwordCheck", Hex(v2->m_passwordCheck, 8));
    fields.insert("keyCheck", Hex(v2->m_keyCheck, 8));
    fields.insert("moduleKind", v2->m_moduleKind);
    fields.insert("moduleCode", Text(v2->m_moduleCode));
    fields.insert("modulePid", Hex(v2->m_modulePid, 4));
    fields.insert("moduleVersion", Hex(v2->m_moduleVersion, 4));
    fields.insert("moduleYear", Hex(v2->m_moduleYear, 4));
    fields.insert("moduleMonth", Hex(v2->m_moduleMonth, 2));
    fields.insert("moduleDay", Hex(v2->m_moduleDay, 2));
    fields.insert("counters", counters);
    fields.insert("variant", v2->m_variant);
    return fields;
}

// JSON gives each gateway its column texts, keyed by header, under "columns", and its raw fields
// under "record". Table and csv are built from the same rows.
QString FormatGateways(const std::vector<const ComServerVer1*>& records, OutputFormat format)
{
    if (format == OutputFormat::Json) {
        const Row headers = GatewayHeaders();
        QJsonArray gateways;
        for (const ComServerVer1* record : records) {
            QJsonObject columns;
            const Row row = GatewayRow(*record);
            for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
                columns.insert(headers[column], row[column]);
            }
            gateways.append(QJsonObject{{"columns", columns}, {"record", RecordFields(*record)}});
        }
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"gateways", gateways}}).toJson(QJsonDocument::Indented));
    }
    std::vector<Row> rows;
    for (const ComServerVer1* record : records) {
        rows.push_back(GatewayRow(*record));
    }
    return format == OutputFormat::Csv ? FormatCsv(GatewayHeaders(), rows)
                                       : FormatTable(GatewayHeaders(), rows);
}

// Builds the text rows once for all formats; JSON reads them back by position and turns the number
// column back into an integer.
QString FormatAdapters(const AdapterTable& adapters, OutputFormat format)
{
    const Row headers{"Nr", "Navn", "IP adresse", "Netmaske", "Gateway", "Beskrivelse"};
    std::vector<Row> rows;
    for (const auto& [number, adapter] : adapters) {
        rows.push_back(Row{
            QString::number(number), QString::fromStdString(adapter.name),
            QString::fromStdString(adapter.info.address), QString::fromStdString(adapter.info.netmask),
            QString::fromStdString(adapter.info.gateway), QString::fromStdString(adapter.info.description)});
    }
    if (format == OutputFormat::Json) {
        QJsonArray list;
        for (const Row& row : rows) {
            list.append(QJsonObject{{"number", row[0].toInt()},
                                    {"name", row[1]},
                                    {"address", row[2]},
                                    {"netmask", row[3]},
                                    {"gateway", row[4]},
                                    {"description", row[5]}});
        }
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"adapters", list}}).toJson(QJsonDocument::Indented));
    }
    return format == OutputFormat::Csv ? FormatCsv(headers, rows) : FormatTable(headers, rows);
}

// Compares the text exactly against name or address, in table order, and returns the first match's
// table number, or nothing if none matches.
std::optional<int> FindAdapter(const AdapterTable& adapters, const QString& nameOrAddress)
{
    const std::string wanted = nameOrAddress.toStdString();
    for (const auto& [number, adapter] : adapters) {
        if (adapter.name == wanted || adapter.info.address == wanted) {
            return number;
        }
    }
    return std::nullopt;
}

} // namespace quarnel
