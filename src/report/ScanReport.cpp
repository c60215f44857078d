/*
 * Turns gateway records and adapter lists into report text as an aligned table, CSV or JSON.
 * GatewayReportWriter builds its output in one string buffer. The constructor writes the opening:
 * the JSON array start, or the CSV mark and header line. Each Add appends one gateway, and
 * FlushIfFull hands the buffer to the sink once it holds 64 KiB. Finish writes the closing and
 * hands over the rest, so every Add belongs before it. Table rows stay in memory until Finish,
 * because column widths depend on every row. FormatAdapters builds its rows first and renders them
 * without a writer.
 */
#include "report/ScanReport.h"

#include "device/GatewayRecordV2.h"
#include "device/WireText.h"
#include "discovery/core/GatewayColumns.h"
#include "report/ReportText.h"

#include <algorithm>
#include <charconv>

namespace quarnel {

namespace {

using Row = std::vector<std::string>;

// Pieces of about this size go to the sink.
constexpr size_t FLUSH_BYTES = 64 * 1024;

// Characters a terminal shows for UTF-8 text (continuation bytes take no room).
size_t DisplayLength(std::string_view utf8)
{
    // Counts every byte that is not a continuation byte (10xxxxxx), so each code point counts
    // once. For example, "Netværkskort" is 13 bytes and 12 characters.
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// Each column but the last is padded to its widest cell plus two spaces. The widths come from the
// headers and every row before anything is written.
void AppendTable(std::string& out, const Row& headers, const std::vector<Row>& rows)
{
    std::vector<size_t> widths(headers.size(), 0);
    // Widths are indexed by the row's column, so no row may have more cells than the headers. The
    // rows built in this file have the same count as their headers.
    const auto measure = [&](const Row& row) {
        for (size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], DisplayLength(row[column]));
        }
    };
    measure(headers);
    for (const Row& row : rows) {
        measure(row);
    }
    const auto line = [&](const Row& row) {
        for (size_t column = 0; column < row.size(); ++column) {
            out += row[column];
            if (column + 1 < row.size()) {
                // The width is at least this cell's length, so the count cannot go below two. For
                // example, width 5 and cell "ab" give 5 spaces. The last cell gets none, so lines
                // carry no trailing spaces.
                out.append(widths[column] + 2 - DisplayLength(row[column]), ' ');
            }
        }
        out += '\n';
    };
    line(headers);
    for (const Row& row : rows) {
        line(row);
    }
}

// Line breaks and tabs never reach a cell (they are control characters), so only the separator
// and the quote make a cell need quoting.
void AppendCsvCell(std::string& out, std::string_view utf8, char separator)
{
    // Control characters go first, so the quoting test below sees the final text. A line break has
    // become U+FFFD by then.
    const std::string cell = WithoutControlCharacters(utf8);
    // A spreadsheet would run a cell that starts like a formula; gateway texts come from the
    // network, so such a cell is marked as plain text.
    const bool formula = !cell.empty() && std::string_view("=+-@").find(cell.front()) != std::string_view::npos;
    // The '\0' ends the set as a C string for find_first_of; it is not one of the characters
    // looked for.
    const char special[] = {separator, '"', '\0'};
    const bool quoted = cell.find_first_of(special) != std::string::npos;
    if (quoted) {
        out += '"';
    }
    // The ' goes inside the quotes. With separator ';', the cell =1;2 is written as "'=1;2", and
    // -5 as '-5.
    if (formula) {
        out += '\'';
    }
    // Doubles each quote, so a"b inside quotes is written as "a""b".
    for (const char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    if (quoted) {
        out += '"';
    }
}

void AppendCsvLine(std::string& out, const Row& row, char separator)
{
    for (size_t column = 0; column < row.size(); ++column) {
        if (column > 0) {
            out += separator;
        }
        AppendCsvCell(out, row[column], separator);
    }
    // CR LF ends every line, header included.
    out += "\r\n";
}

void AppendCsvStart(std::string& out, CsvStyle csv)
{
    // These bytes are the UTF-8 byte order mark, U+FEFF. The mark is written only at the start,
    // before the header line.
    if (csv.byteOrderMark) {
        out += "\xEF\xBB\xBF";
    }
}

// Holds the list's gateway column headers in column order, with the adapter header last when asked
// for.
Row GatewayHeaders(bool adapterColumn)
{
    Row headers;
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        headers.push_back(GatewayColumnHeader(column).toStdString());
    }
    if (adapterColumn) {
        headers.push_back(ColumnHeader(COLUMN_ADAPTER).toStdString());
    }
    return headers;
}

// Both lists are built once, on the first call, and live for the whole program, so the returned
// reference stays valid.
const Row& Headers(bool adapterColumn = false)
{
    static const Row headers = GatewayHeaders(false);
    static const Row withAdapter = GatewayHeaders(true);
    return adapterColumn ? withAdapter : headers;
}

// The members of one JSON object, written straight into the report.
class JsonObject
{
public:
    // Writes '{' when made and '}' when destroyed, so the object's scope sets where it ends. A
    // nested object must be destroyed before its parent writes another member.
    explicit JsonObject(std::string& out) : m_out(out) { m_out += '{'; }
    ~JsonObject() { m_out += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    void Text(std::string_view key, std::string_view utf8)
    {
        Key(key);
        AppendJsonString(m_out, utf8);
    }
    // A text as the gateway sent it, in Windows-1252.
    void WireText(std::string_view key, std::string_view bytes) { Text(key, Cp1252ToUtf8(bytes)); }
    void Number(std::string_view key, uint64_t value)
    {
        Key(key);
        AppendNumber(m_out, value);
    }
    void Bool(std::string_view key, bool value)
    {
        Key(key);
        m_out += value ? "true" : "false";
    }
    // Hex digits, lower case, at least `digits` of them (dates and check values).
    void Hex(std::string_view key, uint32_t value, int digits)
    {
        Key(key);
        // Sixteen characters hold the at most eight hex digits of a uint32_t.
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
        m_out += '"';
        // Zeros make up the missing digits. For example, 0x7E8 with digits 4 gives "07e8". A
        // longer value is kept whole, and max keeps the count from going negative.
        m_out.append(static_cast<size_t>(std::max<std::ptrdiff_t>(0, digits - (end - text))), '0');
        m_out.append(text, end);
        m_out += '"';
    }
    // A dotted IPv4 address, as Ipv4Text writes it, without formatting through printf: a JSON
    // report carries six of them per v2 gateway.
    void Address(std::string_view key, uint32_t address)
    {
        Key(key);
        m_out += '"';
        // Writes the highest byte first. For example, 0xC0A80001 becomes 192.168.0.1.
        for (int shift = 24; shift >= 0; shift -= 8) {
            AppendNumber(m_out, (address >> shift) & 0xFFu);
            if (shift > 0) {
                m_out += '.';
            }
        }
        m_out += '"';
    }
    // Writes only the key and returns the buffer; the caller must append exactly one JSON value.
    std::string& Member(std::string_view key)
    {
        Key(key);
        return m_out;
    }

    static void AppendNumber(std::string& out, uint64_t value)
    {
        // 24 characters hold the 20 decimal digits of the largest uint64_t.
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }

private:
    void Key(std::string_view key)
    {
        // Every key but the first is preceded by a comma; the second argument is the length, 1 or
        // 2.
        m_out.append(m_first ? "\"" : ",\"", m_first ? 1 : 2);
        m_first = false;
        m_out.append(key); // keys are this file's own constants
        m_out.append("\":", 2);
    }

    std::string& m_out;
    bool m_first = true;
};

// `columns`: the record's column texts, already made for the report; the fields that repeat them
// take them from there.
void AppendRecordFields(std::string& out, const GatewayRecord& record,
                        const std::array<std::string, GATEWAY_COLUMN_COUNT>& columns)
{
    // The object closes when the function returns, the early return included. A record that is not
    // GatewayRecordV2 gets only the fields up to "pt44Ip".
    JsonObject fields(out);
    fields.Number("generation", static_cast<uint64_t>(record.m_generation));
    fields.Number("type", record.m_type);
    fields.WireText("productCode", record.m_productCode);
    fields.Text("description", columns[COLUMN_DESCRIPTION]);
    fields.Number("idNumber", record.m_idNumber);
    fields.Number("pid", record.m_pid);
    fields.Number("swMajor", record.m_swMajor);
    fields.Number("swMinor", record.m_swMinor);
    fields.Hex("revYear", record.m_revYear, 4);
    fields.Hex("revMonth", record.m_revMonth, 2);
    fields.Hex("revDay", record.m_revDay, 2);
    fields.Text("mac", columns[COLUMN_MAC]);
    fields.Text("ip", columns[COLUMN_IP]);
    fields.Text("netmask", columns[COLUMN_NETMASK]);
    fields.Text("gateway", columns[COLUMN_GATEWAY]);
    fields.Number("port", record.m_port);
    fields.Number("uptime", record.m_uptime);
    fields.Bool("encryption", record.m_encryption);
    fields.Bool("pt44Ip", record.IsPT44Ip());
    const auto* v2 = dynamic_cast<const GatewayRecordV2*>(&record);
    if (v2 == nullptr) {
        return;
    }
    fields.WireText("hostname", v2->m_hostname);
    fields.WireText("domain", v2->m_domain);
    fields.Number("regKind", static_cast<uint64_t>(v2->m_regKind));
    fields.WireText("regAddress", v2->GetRegAddressText());
    fields.Number("netFlags", v2->m_netFlags);
    fields.Bool("dhcp", v2->UsesDhcp());
    fields.Bool("autoDns", v2->UsesAutoDns());
    fields.Address("staticIp", v2->m_staticIp);
    fields.Address("staticNetmask", v2->m_staticNetmask);
    fields.Address("staticGateway", v2->m_staticGateway);
    fields.Address("dns1", v2->m_dns1);
    fields.Address("dns2", v2->m_dns2);
    fields.Address("currentDns1", v2->m_currentDns1);
    fields.Address("currentDns2", v2->m_currentDns2);
    fields.Number("status13", v2->m_status13);
    fields.Number("status15", v2->m_status15);
    fields.Hex("passwordCheck", v2->m_passwordCheck, 8);
    fields.Hex("keyCheck", v2->m_keyCheck, 8);
    fields.Number("moduleKind", v2->m_moduleKind);
    fields.WireText("moduleCode", v2->m_moduleCode);
    fields.Hex("modulePid", v2->m_modulePid, 4);
    fields.Hex("moduleVersion", v2->m_moduleVersion, 4);
    fields.Hex("moduleYear", v2->m_moduleYear, 4);
    fields.Hex("moduleMonth", v2->m_moduleMonth, 2);
    fields.Hex("moduleDay", v2->m_moduleDay, 2);
    // JSON numbers lose precision past 2^53; the counters go as texts to keep every digit.
    std::string& counters = fields.Member("counters");
    counters += '[';
    for (size_t i = 0; i < v2->m_counters.size(); ++i) {
        // Each counter is a quoted decimal string; an empty vector gives [].
        counters += i == 0 ? "\"" : ",\"";
        JsonObject::AppendNumber(counters, v2->m_counters[i]);
        counters += '"';
    }
    counters += ']';
    fields.Number("variant", static_cast<uint64_t>(v2->m_variant));
}

} // namespace

GatewayReportWriter::GatewayReportWriter(OutputFormat format, Sink sink, CsvStyle csv, bool adapterColumn)
    : m_format(format), m_csv(csv), m_adapterColumn(adapterColumn), m_sink(std::move(sink))
{
    // The extra quarter leaves room for the gateway that carries the buffer past FLUSH_BYTES,
    // which usually avoids a reallocation. The table format writes nothing here.
    m_buffer.reserve(FLUSH_BYTES + FLUSH_BYTES / 4);
    if (m_format == OutputFormat::Json) {
        m_buffer += "{\"gateways\":[";
    } else if (m_format == OutputFormat::Csv) {
        AppendCsvStart(m_buffer, m_csv);
        AppendCsvLine(m_buffer, Headers(m_adapterColumn), m_csv.separator);
    }
}

void GatewayReportWriter::Add(const GatewayRecord& record, std::string_view adapter)
{
    switch (m_format) {
    case OutputFormat::Json:
        AddJson(record, adapter);
        break;
    case OutputFormat::Csv:
        AddCsv(record, adapter);
        break;
    case OutputFormat::Table: {
        Row row;
        row.reserve(GATEWAY_COLUMN_COUNT + 1);
        for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
            // Table cells are cleaned as they are stored. CSV cells are cleaned in AppendCsvCell,
            // and JSON escapes instead.
            row.push_back(WithoutControlCharacters(GatewayColumnUtf8(record, column)));
        }
        if (m_adapterColumn) {
            row.push_back(WithoutControlCharacters(adapter));
        }
        m_tableRows.push_back(std::move(row));
        break;
    }
    }
    // For the table, the buffer stays empty until Finish, so this never flushes.
    FlushIfFull();
}

void GatewayReportWriter::AddJson(const GatewayRecord& record, std::string_view adapter)
{
    // m_first puts no comma before the first gateway. Finish also reads it to close either "]" or
    // "\n]".
    m_buffer += m_first ? "\n" : ",\n";
    m_first = false;
    std::array<std::string, GATEWAY_COLUMN_COUNT> texts;
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        texts[static_cast<size_t>(column)] = GatewayColumnUtf8(record, column);
    }
    JsonObject gateway(m_buffer);
    {
        JsonObject columns(gateway.Member("columns"));
        for (size_t column = 0; column < texts.size(); ++column) {
            // The keys come from the headers without the adapter column, matching the
            // GATEWAY_COLUMN_COUNT texts one to one.
            columns.Text(Headers()[column], texts[column]);
        }
    }
    AppendRecordFields(gateway.Member("record"), record, texts);
    if (m_adapterColumn) {
        gateway.Text("adapter", adapter);
    }
}

void GatewayReportWriter::AddCsv(const GatewayRecord& record, std::string_view adapter)
{
    // Writes the same line AppendCsvLine would, straight from the record, without building a Row.
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        if (column > 0) {
            m_buffer += m_csv.separator;
        }
        AppendCsvCell(m_buffer, GatewayColumnUtf8(record, column), m_csv.separator);
    }
    if (m_adapterColumn) {
        m_buffer += m_csv.separator;
        AppendCsvCell(m_buffer, adapter, m_csv.separator);
    }
    m_buffer += "\r\n";
}

void GatewayReportWriter::Finish(const std::optional<ReceiveHealth>& reception)
{
    if (m_format == OutputFormat::Json) {
        // With no gateways, the report is {"gateways":[]} followed by a newline.
        m_buffer += m_first ? "]" : "\n]";
        if (reception) {
            m_buffer += ",\"lostReplies\":";
            JsonObject::AppendNumber(m_buffer, reception->lostReplies);
            m_buffer += ",\"receiveBufferBytes\":";
            // A negative buffer size is written as 0.
            JsonObject::AppendNumber(m_buffer, static_cast<uint64_t>(std::max(0, reception->bufferBytes)));
        }
        m_buffer += "}\n";
    } else if (m_format == OutputFormat::Table) {
        AppendTable(m_buffer, Headers(m_adapterColumn), m_tableRows);
        m_tableRows.clear();
    }
    // The sink is called only when there are bytes.
    if (!m_buffer.empty()) {
        m_sink(m_buffer);
        m_buffer.clear();
    }
}

void GatewayReportWriter::FlushIfFull()
{
    // The buffer may pass FLUSH_BYTES by up to one gateway before it is handed over.
    if (m_buffer.size() >= FLUSH_BYTES) {
        m_sink(m_buffer);
        m_buffer.clear();
    }
}

QString FormatGateways(const std::vector<const GatewayRecord*>& records, OutputFormat format,
                       const std::optional<ReceiveHealth>& reception, CsvStyle csv)
{
    std::string text;
    // The sink only gathers the pieces into one string; each record pointer must be non-null, and
    // there is no adapter column.
    GatewayReportWriter writer(format, [&text](std::string_view bytes) { text += bytes; }, csv);
    for (const GatewayRecord* record : records) {
        writer.Add(*record);
    }
    writer.Finish(reception);
    return QString::fromStdString(text);
}

QString FormatAdapters(const AdapterTable& adapters, OutputFormat format, CsvStyle csv,
                       const std::optional<std::vector<size_t>>& gatewayCounts)
{
    // The system's texts, made valid UTF-8 on the way.
    const auto text = [](const std::string& bytes) { return QString::fromStdString(bytes).toStdString(); };
    Row headers{"Nr", "Navn", "IP adresse", "Netmaske", "Gateway", "Beskrivelse"};
    if (gatewayCounts) {
        headers.emplace_back("Gateways");
    }
    std::vector<Row> rows;
    for (const auto& [number, adapter] : adapters) {
        rows.push_back(Row{std::to_string(number), text(adapter.name), text(adapter.info.address),
                           text(adapter.info.netmask), text(adapter.info.gateway),
                           text(adapter.info.description)});
        if (gatewayCounts) {
            // Counts are indexed by adapter number. A number past the vector's end gets 0, as does
            // a negative one, since the cast makes it very large.
            const auto at = static_cast<size_t>(number);
            rows.back().push_back(std::to_string(at < gatewayCounts->size() ? (*gatewayCounts)[at] : 0));
        }
    }
    std::string out;
    switch (format) {
    case OutputFormat::Json: {
        static constexpr std::array<std::string_view, 7> KEYS{"number",  "name",        "address", "netmask",
                                                              "gateway", "description", "gateways"};
        out += "{\"adapters\":[";
        for (size_t i = 0; i < rows.size(); ++i) {
            out += i == 0 ? "\n" : ",\n";
            JsonObject adapter(out);
            // The number and the gateway count are appended unquoted as JSON numbers, because
            // to_string gave them digits only. The other five fields are escaped strings.
            adapter.Member(KEYS[0]) += rows[i][0];
            for (size_t field = 1; field < 6; ++field) {
                adapter.Text(KEYS[field], rows[i][field]);
            }
            if (gatewayCounts) {
                adapter.Member(KEYS[6]) += rows[i][6];
            }
        }
        // With no adapters, the report is {"adapters":[]} followed by a newline.
        out += rows.empty() ? "]}\n" : "\n]}\n";
        break;
    }
    case OutputFormat::Csv:
        AppendCsvStart(out, csv);
        AppendCsvLine(out, headers, csv.separator);
        for (const Row& row : rows) {
            AppendCsvLine(out, row, csv.separator);
        }
        break;
    case OutputFormat::Table:
        for (Row& row : rows) {
            for (std::string& cell : row) {
                cell = WithoutControlCharacters(cell);
            }
        }
        AppendTable(out, headers, rows);
        break;
    }
    return QString::fromStdString(out);
}

// The match is exact and case-sensitive, on either the name or the address. The first adapter in
// the table's order wins.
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
