/*
 * Writes the gateway list to a CSV or JSON file the user chooses. Export asks for the path and
 * type, and WriteFile streams each record from the seams through GatewayReportWriter into a
 * QSaveFile. ShownRecords supplies the records in the order a list model shows them, and a failed
 * write is reported through the prompter when one is set.
 */
#include "shell/GatewayListExport.h"

#include "discovery/core/Prompter.h"
#include "discovery/ui/GatewayListModel.h"
#include "report/ScanReport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace quarnel {

const QString GatewayListExport::CSV_FILTER = QStringLiteral("CSV-filer (*.csv)");
const QString GatewayListExport::JSON_FILTER = QStringLiteral("JSON-filer (*.json)");

GatewayListExport::GatewayListExport(ListExportSeams seams) : m_seams(std::move(seams)) {}

QString GatewayListExport::Export(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Eksporter liste"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({CSV_FILTER, JSON_FILTER});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QDir::home().filePath(QStringLiteral("gateways.csv")));
    // Changing the filter changes the suffix added to a name typed without one, so with the JSON
    // filter "gateways" is saved as gateways.json.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == JSON_FILTER ? QStringLiteral("json") : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString path = dialog.selectedFiles().front();
    // A name typed with its own suffix says the type; otherwise the chosen filter does.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // report.json is JSON under either filter and report.csv is always CSV, while report.txt is
    // JSON only when the JSON filter is selected.
    const bool json = suffix == QStringLiteral("json") ||
                      (suffix != QStringLiteral("csv") && dialog.selectedNameFilter() == JSON_FILTER);
    return WriteFile(path, json ? OutputFormat::Json : OutputFormat::Csv) ? path : QString();
}

bool GatewayListExport::WriteFile(const QString& path, OutputFormat format)
{
    QSaveFile file(path);
    // written starts as the result of open and is cleared by any short write in the sink, so one
    // failed chunk fails the whole export; commit runs, and replaces the target, only while it is
    // still true.
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        GatewayReportWriter writer(
            format,
            [&](std::string_view bytes) {
                const auto size = static_cast<qint64>(bytes.size());
                written = written && file.write(bytes.data(), size) == size;
            },
            SPREADSHEET_CSV, static_cast<bool>(m_seams.adapterOf));
        for (const GatewayRecord* record : m_seams.records()) {
            writer.Add(*record, m_seams.adapterOf ? m_seams.adapterOf(*record) : std::string());
        }
        writer.Finish(m_seams.reception ? m_seams.reception() : std::nullopt);
        written = written && file.commit();
    }
    if (!written && m_seams.prompter != nullptr) {
        m_seams.prompter->Show({QStringLiteral("Listen kunne ikke eksporteres til filen '%1'.")
                                    .arg(QDir::toNativeSeparators(path)),
                                QString(), PromptIcon::Error, PromptButtons::Ok});
    }
    return written;
}

std::vector<const GatewayRecord*> ShownRecords(const DeviceTable& devices, const QAbstractItemModel& list)
{
    std::vector<const GatewayRecord*> records;
    records.reserve(static_cast<size_t>(list.rowCount()));
    for (int row = 0; row < list.rowCount(); ++row) {
        const QVariant key = list.index(row, 0).data(GatewayListModel::KEY_ROLE);
        // The list and the table are emptied together, so every key is found; should one not
        // be, its row is left out rather than trusted.
        if (const auto found = devices.find(key.toULongLong()); key.isValid() && found != devices.end()) {
            records.push_back(found->second.get());
        }
    }
    return records;
}

} // namespace quarnel
