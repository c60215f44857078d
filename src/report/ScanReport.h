#pragma once

#include "discovery/core/AdapterChoice.h"
#include "discovery/core/ReceiveHealth.h"
#include "report/ReportFormat.h"

#include <array>
#include <functional>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

class GatewayRecord;

// Writes the gateways of a search in one of the output formats, one gateway at a time:
// - csv: the list's twelve column texts, one line per gateway, with a header line; cells that
//   start like a spreadsheet formula (= + - @) get a leading ' so they stay text;
// - json: {"gateways":[...]} with each gateway's column texts and every field of its record,
//   one gateway per line, then the reception figures of the search;
// - table: the column texts aligned under their headers (held until Finish, which knows the
//   widths).
// With the adapter column, each gateway also carries the adapter it answered on: a last column
// "Netværkskort" in csv and table, an "adapter" member in json.
// CSV and JSON go to the sink in pieces as they are written, so a long list costs no more memory
// than one piece. Texts from the network follow the rule in ReportText.h.
class GatewayReportWriter
{
public:
    using Sink = std::function<void(std::string_view bytes)>;

    // `csv` matters only to the CSV format.
    GatewayReportWriter(OutputFormat format, Sink sink, CsvStyle csv = {}, bool adapterColumn = false);
    GatewayReportWriter(const GatewayReportWriter&) = delete;
    GatewayReportWriter& operator=(const GatewayReportWriter&) = delete;

    // `adapter`: the name of the adapter the gateway answered on (used with the adapter column).
    void Add(const GatewayRecord& record, std::string_view adapter = {});
    // Ends the report. JSON closes with the reception figures when they are given.
    void Finish(const std::optional<ReceiveHealth>& reception = std::nullopt);

private:
    void AddJson(const GatewayRecord& record, std::string_view adapter);
    void AddCsv(const GatewayRecord& record, std::string_view adapter);
    void FlushIfFull();

    OutputFormat m_format;
    CsvStyle m_csv;
    bool m_adapterColumn = false;
    Sink m_sink;
    std::string m_buffer;
    std::vector<std::vector<std::string>> m_tableRows;
    bool m_first = true;
};

// The whole report as one text (for short lists and tests).
QString FormatGateways(const std::vector<const GatewayRecord*>& records, OutputFormat format,
                       const std::optional<ReceiveHealth>& reception = std::nullopt, CsvStyle csv = {});

// The usable adapters with their number, name, address, netmask, gateway and description; with
// `gatewayCounts`, also how many gateways answered on each (by adapter number).
QString FormatAdapters(const AdapterTable& adapters, OutputFormat format, CsvStyle csv = {},
                       const std::optional<std::vector<size_t>>& gatewayCounts = std::nullopt);

// The adapter whose name or IPv4 address is `nameOrAddress`.
std::optional<int> FindAdapter(const AdapterTable& adapters, const QString& nameOrAddress);

} // namespace quarnel
