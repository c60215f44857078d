#pragma once

#include "shell/print/GatewayReport.h"

class QAbstractItemModel;

namespace quarnel {

class CQuarnelView;

// The report's content as the main window shows it now: the "Denne PC" texts of the view and the
// gateway list read through the list's item model (headers and display texts, rows in the order
// shown), so printing does not depend on how the list keeps its rows.
ReportContent ReadReportContent(const CQuarnelView& view, const QAbstractItemModel& list);

} // namespace quarnel
