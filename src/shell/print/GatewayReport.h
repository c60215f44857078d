#pragma once

#include "shell/print/PrintSurface.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace quarnel {

// Every size of the report is given at this resolution; a surface scales it to its device, so
// the page looks the same on a 300-, 600- or 1200-dpi printer.
inline constexpr int REPORT_DOTS_PER_INCH = 600;

// What the report shows: the PC's own network data as the main window shows it, and the gateway
// list as it stands (its column headers, its rows in their current order).
struct ReportContent
{
    QString pcName;
    QString ipAddress;
    QString netmask;
    QString gatewayAddress;
    QStringList headers;
    std::vector<QStringList> rows; // one cell text per header
};

// The printed gateway list: product name, title and time stamp, the PC block, the list as a
// ruled table and the page number. The first page is the report installers have always had;
// rows that do not fit on it continue on further pages under a repeated header row, so no
// gateway is ever left off the printout.
class GatewayReportLayout
{
public:
    static constexpr int INDENT = 10;
    // Added to every left-aligned position (and the margin of centred texts).
    static constexpr int LEFT_OFFSET = 260;
    static constexpr int LEFT = INDENT + LEFT_OFFSET;
    static constexpr int TOP = 10;
    static constexpr int HEADER_LIMIT = 99; // characters of a column header that are printed

    // `pageWidth` and `pageHeight`: the printable area in report dots.
    GatewayReportLayout(const PrintMeasure& measure, ReportContent content, int pageWidth, int pageHeight);

    int PageCount() const { return static_cast<int>(m_pageRows.size()); }
    // The rows [first, end) that page `page` (counted from 0) holds.
    std::pair<int, int> RowsOfPage(int page) const { return m_pageRows.at(static_cast<size_t>(page)); }
    int LineHeight() const { return m_lineHeight; }
    const std::vector<int>& ColumnWidths() const { return m_widths; }
    int Gap() const { return m_gap; }

    // Draws page `page` (counted from 0), stamped with `timestamp`.
    void DrawPage(PrintSurface& surface, int page, const QString& timestamp) const;

private:
    // The y of the table's header row on the first or a following page.
    int TableTop(bool firstPage) const;
    void Paginate();
    void DrawTitleLine(PrintSurface& surface, const QString& timestamp) const;
    void DrawPcBlock(PrintSurface& surface, int y) const;
    void DrawRule(PrintSurface& surface, int x, int y, int factor) const;
    void DrawHeading(PrintSurface& surface, const QString& text, int x, int y, int factor) const;
    void DrawTableRow(PrintSurface& surface, const QStringList& cells, int y) const;
    void DrawGrid(PrintSurface& surface, int yHead, int rows) const;
    PrintPen RulePen(int factor) const;

    ReportContent m_content;
    int m_width;
    int m_height;
    int m_lineHeight = 0;
    int m_zeroHeight = 0;
    int m_ruleUnit = 0; // width of "W"
    int m_gap = 0;
    std::vector<int> m_widths;
    std::vector<std::pair<int, int>> m_pageRows;
};

// "- 3 -": the number printed at the foot of a page, counted from 1.
QString PageNumberText(int pageNumber);

} // namespace quarnel
