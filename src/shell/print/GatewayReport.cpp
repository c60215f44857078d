/*
 * Lays out and draws the printed gateway report in report dots. The constructor measures once
 * through a PrintMeasure: line height, rule unit, column gap and each column's width, the widest
 * of its header and its cells. It then splits the rows into pages. DrawPage later draws one page
 * on any PrintSurface from these stored values, and page 0 holds fewer rows because it also
 * carries the PC block.
 */
#include "shell/print/GatewayReport.h"

#include <algorithm>
#include <cstdint>

namespace quarnel {

namespace {

const QString PRODUCT_NAME = QStringLiteral("Quarnel");
const QString TITLE = QStringLiteral("Gateway konfiguration");
const QString SECTION_HEADING = QStringLiteral(" Gateways ");
const QString GAP_TEXT = QStringLiteral("---");
// The values start where the longest label, followed by three spaces, ends.
const QString LONGEST_LABEL = QStringLiteral("Gateway adresse:   ");
const PrintPen GRID_PEN{3, QColor(192, 192, 192)};
constexpr int RULE_FACTOR = 5;
constexpr int PC_LINES = 4;

} // namespace

QString PageNumberText(int pageNumber)
{
    return QStringLiteral("- %1 -").arg(pageNumber);
}

GatewayReportLayout::GatewayReportLayout(const PrintMeasure& measure, ReportContent content, int pageWidth,
                                         int pageHeight)
    : m_content(std::move(content)), m_width(pageWidth), m_height(pageHeight)
{
    m_zeroHeight = measure.TextHeight(QStringLiteral("0"));
    // Kept in 16 bits, as the line height always has been.
    m_lineHeight = static_cast<uint16_t>(1.3 * m_zeroHeight);
    m_ruleUnit = measure.TextWidth(QStringLiteral("W"));
    m_gap = measure.TextWidth(GAP_TEXT);

    for (QString& header : m_content.headers) {
        header.truncate(HEADER_LIMIT);
        m_widths.push_back(measure.TextWidth(header));
    }
    for (QStringList& cells : m_content.rows) {
        // Missing cells are padded with empty strings and extra cells dropped, so each row's index
        // c stays within m_widths.
        cells.resize(m_content.headers.size());
        for (qsizetype c = 0; c < cells.size(); ++c) {
            int& width = m_widths[static_cast<size_t>(c)];
            width = std::max(width, measure.TextWidth(cells.at(c)));
        }
    }
    Paginate();
}

int GatewayReportLayout::TableTop(bool firstPage) const
{
    // Title line and the rule under it, the PC block on the first page only, then the heading.
    const int lines = 2 + (firstPage ? PC_LINES : 0) + 1;
    // With a line height of 97, the first page's table starts at 10 + 7 × 97 = 689, and later
    // pages at 10 + 3 × 97 = 301.
    return TOP + lines * m_lineHeight;
}

void GatewayReportLayout::Paginate()
{
    // A page ends with one free line between the rule under its table and the page number.
    const auto rowsThatFit = [this](bool firstPage) {
        const int lastRuleY = m_height - 2 * m_lineHeight;
        // The -1 is for the header row repeated on each page. For a height of 4000 and a line
        // height of 97, lastRuleY is 3806, so the first page fits (3806 - 689) / 97 - 1 = 31 rows
        // and later pages fit 35. A zero line height would otherwise divide by zero.
        const int fit = m_lineHeight > 0 ? (lastRuleY - TableTop(firstPage)) / m_lineHeight - 1 : 0;
        return std::max(1, fit); // a page too small for any row still takes one
    };
    const int rows = static_cast<int>(m_content.rows.size());
    int first = 0;
    // A do-while, so an empty list still gives one page (0, 0), and PageCount is at least 1.
    do {
        const int end = std::min(rows, first + rowsThatFit(first == 0));
        m_pageRows.emplace_back(first, end);
        first = end;
    } while (first < rows);
}

void GatewayReportLayout::DrawPage(PrintSurface& surface, int page, const QString& timestamp) const
{
    const bool firstPage = page == 0;
    DrawTitleLine(surface, timestamp);
    // These steps must add up to TableTop's line count, or Paginate's fit and the drawn table
    // disagree.
    int y = TOP + m_lineHeight;
    DrawRule(surface, LEFT, y, RULE_FACTOR);
    y += m_lineHeight;
    if (firstPage) {
        DrawPcBlock(surface, y);
        y += PC_LINES * m_lineHeight;
    }
    DrawHeading(surface, SECTION_HEADING, LEFT, y, RULE_FACTOR);
    y += m_lineHeight;

    const int yHead = y;
    DrawTableRow(surface, m_content.headers, y);
    y += m_lineHeight;
    const auto [first, end] = RowsOfPage(page);
    for (int row = first; row < end; ++row) {
        DrawTableRow(surface, m_content.rows[static_cast<size_t>(row)], y);
        y += m_lineHeight;
    }
    DrawGrid(surface, yHead, end - first);
    DrawRule(surface, LEFT, y, RULE_FACTOR);

    // Centred between the left offset and the right edge, one line above the bottom.
    const QString number = PageNumberText(page + 1);
    // Paginate keeps the last rule at m_height - 2 line heights, which leaves one free line above
    // this number.
    surface.DrawText((m_width - surface.TextWidth(number) + LEFT_OFFSET) / 2, m_height - m_lineHeight, number);
}

void GatewayReportLayout::DrawTitleLine(PrintSurface& surface, const QString& timestamp) const
{
    surface.DrawText(LEFT, TOP, PRODUCT_NAME);
    surface.DrawText((m_width - surface.TextWidth(TITLE) + LEFT_OFFSET) / 2, TOP, TITLE);
    surface.DrawText(m_width - surface.TextWidth(timestamp), TOP, timestamp); // right edge at the page's
}

void GatewayReportLayout::DrawPcBlock(PrintSurface& surface, int y) const
{
    const int valueX = LEFT + surface.TextWidth(LONGEST_LABEL);
    const std::pair<QString, const QString&> lines[PC_LINES] = {
        {QStringLiteral("PC navn:"), m_content.pcName},
        {QStringLiteral("IP adresse:"), m_content.ipAddress},
        {QStringLiteral("Netmaske:"), m_content.netmask},
        {QStringLiteral("Gateway adresse:"), m_content.gatewayAddress},
    };
    for (const auto& [label, value] : lines) {
        surface.DrawText(LEFT, y, label);
        surface.DrawText(valueX, y, value);
        y += m_lineHeight;
    }
}

PrintPen GatewayReportLayout::RulePen(int factor) const
{
    // For example, a "W" 70 dots wide with factor 5 gives a pen 5 × 70 / 50 = 7 dots wide.
    return {factor * m_ruleUnit / 50, Qt::black};
}

void GatewayReportLayout::DrawRule(PrintSurface& surface, int x, int y, int factor) const
{
    surface.DrawLine(x, y, m_width, y, RulePen(factor));
}

void GatewayReportLayout::DrawHeading(PrintSurface& surface, const QString& text, int x, int y, int factor) const
{
    const int centre = (x + m_width) / 2;
    const int textWidth = surface.TextWidth(text);
    surface.DrawText(centre - textWidth / 2, y, text);
    // At 0.45 of a digit's height below the text top, the rule runs through the text's middle.
    const int lineY = y + static_cast<int>(0.45 * m_zeroHeight);
    surface.DrawLine(x, lineY, centre - textWidth / 2, lineY, RulePen(factor));
    surface.DrawLine(centre + textWidth / 2, lineY, m_width, lineY, RulePen(factor));
}

void GatewayReportLayout::DrawTableRow(PrintSurface& surface, const QStringList& cells, int y) const
{
    int x = LEFT;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        surface.DrawText(x, y, cells.at(c));
        // Each column advances by its widest text plus the width of "---".
        x += m_widths[static_cast<size_t>(c)] + m_gap;
    }
}

void GatewayReportLayout::DrawGrid(PrintSurface& surface, int yHead, int rows) const
{
    if (m_widths.empty()) {
        return;
    }
    const int half = m_gap / 2;
    int tableWidth = 0;
    for (const int width : m_widths) {
        tableWidth += width + m_gap;
    }
    // Under the header row and under every row but the last.
    const int xEnd = LEFT + tableWidth - half;
    for (int k = 0; k < rows; ++k) {
        // k runs over rows lines only: under the header and each data row but the last, whose line
        // is the rule drawn after the grid.
        const int y = yHead + static_cast<int>(0.85 * m_lineHeight) + k * m_lineHeight;
        surface.DrawLine(LEFT, y, xEnd, y, GRID_PEN);
    }
    // In the middle of the gap after each column; none at the table's left edge.
    const int yEnd = yHead + (rows + 1) * m_lineHeight;
    int x = LEFT;
    for (const int width : m_widths) {
        x += width;
        // There is also one line after the last column, at the same x as xEnd.
        surface.DrawLine(x + half, yHead, x + half, yEnd, GRID_PEN);
        x += m_gap;
    }
}

} // namespace quarnel
