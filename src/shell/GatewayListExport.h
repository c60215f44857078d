#pragma once

#include "discovery/core/DeviceTable.h"
#include "discovery/core/ReceiveHealth.h"
#include "report/ReportFormat.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QString;
class QWidget;

namespace quarnel {

class Prompter;

struct ListExportSeams
{
    // The gateways to write, in the order to write them, at the moment an export starts.
    std::function<std::vector<const GatewayRecord*>()> records;
    // The search's reception figures, which close a JSON file as they close quarnel-cli's.
    std::function<std::optional<ReceiveHealth>()> reception;
    Prompter* prompter = nullptr; // failures to write the file; none: not reported
    // The name of the adapter a gateway answered on; when set, the file carries it for every
    // gateway (a last column, "adapter" in JSON), as quarnel-cli scan --adapter all does.
    std::function<std::string(const GatewayRecord& record)> adapterOf;
};

// The "Eksporter liste..." command: the list as a CSV or JSON file, written by quarnel-cli's own
// report writer, so a file from either opens and reads the same. The CSV is made for a
// spreadsheet set to Danish (`;` and a byte order mark, SPREADSHEET_CSV).
class GatewayListExport
{
public:
    explicit GatewayListExport(ListExportSeams seams);

    // Asks for a file name and type, then writes the list there; the file written, or empty.
    QString Export(QWidget* parent);
    // False (and reported) when the file cannot be written; an existing file is replaced only
    // once the new one is complete.
    bool WriteFile(const QString& path, OutputFormat format);

    static const QString CSV_FILTER;
    static const QString JSON_FILTER;

private:
    ListExportSeams m_seams;
};

// The records of the rows `list` shows, in the order it shows them: the filters and the sort
// order of the window hold, as they do for printing.
std::vector<const GatewayRecord*> ShownRecords(const DeviceTable& devices, const QAbstractItemModel& list);

} // namespace quarnel
