/*
 * Copies what the main window shows into a ReportContent: the view's PC name and the shown
 * adapter's address, netmask and gateway, then the list model's horizontal header texts and each
 * row's display texts.
 */
#include "shell/print/ReportSource.h"

#include "discovery/core/CQuarnelView.h"

#include <QAbstractItemModel>

namespace quarnel {

ReportContent ReadReportContent(const CQuarnelView& view, const QAbstractItemModel& list)
{
    ReportContent content;
    content.pcName = view.PcName();
    const AdapterInfo& adapter = view.ShownAdapter();
    content.ipAddress = QString::fromStdString(adapter.address);
    content.netmask = QString::fromStdString(adapter.netmask);
    content.gatewayAddress = QString::fromStdString(adapter.gateway);

    const int columns = list.columnCount();
    for (int c = 0; c < columns; ++c) {
        content.headers.append(list.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    const int rows = list.rowCount();
    // Rows follow the model's row order, and each row holds one cell per header column, so every
    // row has as many cells as there are headers.
    content.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            cells.append(list.data(list.index(r, c), Qt::DisplayRole).toString());
        }
        content.rows.push_back(std::move(cells));
    }
    return content;
}

} // namespace quarnel
