// The printed page's arithmetic, read from a recording of the drawing calls with a font of fixed
// widths (RecordingSurface): title line, PC block, the ruled table, the grid and the pages.
#include "shell/print/GatewayReport.h"
#include "RecordingSurface.h"
#include "SampleFleet.h"

#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// A page of 6600 by 4700 dots; with the recording font, every coordinate below can be worked out
// exactly.
constexpr int W = 6600;
constexpr int H = 4700;
constexpr int LINE = 97;                       // trunc(1.3 x 75)
constexpr int GAP = 3 * RecordingSurface::GLYPH_WIDTH;
constexpr int FIRST_TABLE_TOP = 10 + 7 * LINE; // title, rule, four PC lines, heading
constexpr int NEXT_TABLE_TOP = 10 + 3 * LINE;  // title, rule, heading
// The stamp is passed straight to DrawPage, so these layouts depend on no clock or locale.
const QString STAMP = QStringLiteral("12-06-20  14:03:59");
// LinesWithPen compares pens exactly, and that is how grid lines and rules are told apart.
const PrintPen GRID{3, QColor(192, 192, 192)};
const PrintPen RULE{4, Qt::black}; // 5 x width of "W" / 50

// Width of any text in the recording font, 40 dots a character: "Quarnel" is 280.
int Width(const QString& text)
{
    return RecordingSurface::GLYPH_WIDTH * static_cast<int>(text.size());
}

// Keeps SampleReport's PC block and headers but swaps in the given rows, so a test chooses exactly
// what the table holds.
ReportContent Content(std::vector<QStringList> rows)
{
    ReportContent content = SampleReport(0);
    content.rows = std::move(rows);
    return content;
}

// The x where the grid's vertical line after column c stands, from the column widths.
std::vector<int> VerticalLineXs(const std::vector<int>& widths)
{
    std::vector<int> xs;
    int sum = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        sum += widths[c];
        // The line stands in the middle of the gap after the column: with a first width of 400 it
        // is at 270 + 400 + 0 + 60 = 730, between that column's end at 670 and the next column's
        // start at 790.
        xs.push_back(270 + sum + static_cast<int>(c) * GAP + GAP / 2);
    }
    return xs;
}

} // namespace

// Each test draws into a fresh RecordingSurface, so its calls hold one page only.
class TestReportLayout final : public QObject
{
    Q_OBJECT

private slots:
    void titleLinePcBlockAndHeading()
    {
        RecordingSurface surface;
        GatewayReportLayout(surface, Content({}), W, H).DrawPage(surface, 0, STAMP);

        // A missing text maps to (-1, -1), so a failed lookup shows up as a wrong point rather
        // than a null dereference.
        const auto at = [&surface](const QString& text) {
            const RecordingSurface::Call* call = surface.Text(text);
            return call != nullptr ? QPoint(call->x1, call->y1) : QPoint(-1, -1);
        };
        QCOMPARE(at("Quarnel"), QPoint(270, 10));
        // Centred between the left offset (260) and the right edge.
        QCOMPARE(at("Gateway konfiguration"), QPoint((W - Width("Gateway konfiguration") + 260) / 2, 10));
        // Right-aligned at the right edge, on the title's line.
        QCOMPARE(at(STAMP), QPoint(W - Width(STAMP), 10));

        // The values share one column, set after the longest label plus three spaces: 270 + 19 x
        // 40 = 1030.
        const int valueX = 270 + Width("Gateway adresse:   ");
        const QList<std::pair<QString, QString>> pc{{"PC navn:", "INSTALLATOR-PC"},
                                                    {"IP adresse:", "10.0.1.200"},
                                                    {"Netmaske:", "255.255.255.0"},
                                                    {"Gateway adresse:", "10.0.1.1"}};
        for (int i = 0; i < pc.size(); ++i) {
            QCOMPARE(at(pc[i].first), QPoint(270, 10 + (2 + i) * LINE));
            QCOMPARE(at(pc[i].second), QPoint(valueX, 10 + (2 + i) * LINE));
        }

        const int headingY = 10 + 6 * LINE;
        // The heading is centred over 270 to 6600: the centre is 3435 and half of 400 is 200, so
        // the text starts at 3235 and the rules beside it stop at 3235 and start again at 3635.
        const int centre = (270 + W) / 2;
        const int half = Width(" Gateways ") / 2;
        QCOMPARE(at(" Gateways "), QPoint(centre - half, headingY));
        const int ruleY = headingY + 33; // trunc(0.45 x 75)
        const std::vector<RecordingSurface::Call> rules = surface.LinesWithPen(RULE);
        QCOMPARE(rules.size(), size_t(4)); // under the title, beside the heading, under the table
        // The title rule lies one line below the title, running from the margin to the right edge.
        QCOMPARE(QLine(rules[0].x1, rules[0].y1, rules[0].x2, rules[0].y2), QLine(270, 10 + LINE, W, 10 + LINE));
        QCOMPARE(QLine(rules[1].x1, rules[1].y1, rules[1].x2, rules[1].y2), QLine(270, ruleY, centre - half, ruleY));
        QCOMPARE(QLine(rules[2].x1, rules[2].y1, rules[2].x2, rules[2].y2), QLine(centre + half, ruleY, W, ruleY));

        // Centred like the title, one line above the bottom.
        QCOMPARE(at("- 1 -"), QPoint((W - Width("- 1 -") + 260) / 2, H - LINE));
    }

    // With no rows the table is only its header line, and that still makes one page.
    void emptyListPrintsTheHeaderRowOnly()
    {
        RecordingSurface surface;
        const ReportContent content = Content({});
        const GatewayReportLayout layout(surface, content, W, H);
        QCOMPARE(layout.PageCount(), 1);
        layout.DrawPage(surface, 0, STAMP);

        // Only the headers set the widths here, so each column is its header's width plus the
        // 120-dot gap.
        int x = 270;
        for (const QString& header : content.headers) {
            const RecordingSurface::Call* call = surface.Text(header);
            QVERIFY2(call != nullptr, qPrintable(header));
            QCOMPARE(QPoint(call->x1, call->y1), QPoint(x, FIRST_TABLE_TOP));
            x += Width(header) + GAP;
        }
        const std::vector<RecordingSurface::Call> grid = surface.LinesWithPen(GRID);
        QCOMPARE(grid.size(), size_t(12)); // vertical lines only: no row, no horizontal line
        for (const auto& line : grid) {
            QCOMPARE(line.x1, line.x2);
            QCOMPARE(line.y1, FIRST_TABLE_TOP);
            QCOMPARE(line.y2, FIRST_TABLE_TOP + LINE);
        }
        // The last rule closes the table right under the header line, at 689 + 97 = 786.
        const RecordingSurface::Call bottomRule = surface.LinesWithPen(RULE).back();
        QCOMPARE(QLine(bottomRule.x1, bottomRule.y1, bottomRule.x2, bottomRule.y2),
                 QLine(270, FIRST_TABLE_TOP + LINE, W, FIRST_TABLE_TOP + LINE));
    }

    void threeRowsGiveThreeHorizontalAndTwelveVerticalLines()
    {
        // Column widths come from the longest text, header or cell.
        std::vector<QStringList> rows;
        for (int n = 0; n < 3; ++n) {
            // Uses rows from a three-gateway sample, so the cells are texts the real columns
            // produce.
            rows.push_back(SampleReport(3).rows[static_cast<size_t>(n)]);
        }
        // Makes one cell longer than its header and than every other cell in its column, so it
        // alone sets column 1's width.
        rows[1][1] = QStringLiteral("En meget lang beskrivelse af en dør");
        RecordingSurface surface;
        const ReportContent content = Content(rows);
        const GatewayReportLayout layout(surface, content, W, H);
        layout.DrawPage(surface, 0, STAMP);

        std::vector<int> widths;
        for (int c = 0; c < 12; ++c) {
            int width = Width(content.headers[c]);
            for (const QStringList& row : rows) {
                width = std::max(width, Width(row[c]));
            }
            widths.push_back(width);
        }
        QCOMPARE(layout.ColumnWidths(), widths);
        QCOMPARE(layout.ColumnWidths()[1], Width(rows[1][1]));

        // Each row's cells at their columns' x, on the row's own line.
        for (int r = 0; r < 3; ++r) {
            QList<std::pair<int, QString>> expected;
            int x = 270;
            for (int c = 0; c < 12; ++c) {
                expected.append({x, rows[r][c]});
                x += widths[static_cast<size_t>(c)] + GAP;
            }
            QList<std::pair<int, QString>> drawn;
            for (const auto& call : surface.Texts()) {
                // Row r is drawn on line r + 1 under the header, and the header is at 689.
                if (call.y1 == FIRST_TABLE_TOP + (r + 1) * LINE) {
                    drawn.append({call.x1, call.text});
                }
            }
            QCOMPARE(drawn, expected);
        }
        // x ends one gap past the last column. The horizontal grid lines stop half a gap before
        // it, at the last vertical line.
        int x = 270;
        for (const int width : widths) {
            x += width + GAP;
        }

        const std::vector<RecordingSurface::Call> grid = surface.LinesWithPen(GRID);
        std::vector<RecordingSurface::Call> horizontal;
        std::vector<int> verticalXs;
        for (const auto& line : grid) {
            // A horizontal line has equal y ends. Each vertical spans the header and three rows,
            // from 689 to 689 + 4 x 97 = 1077.
            if (line.y1 == line.y2) {
                horizontal.push_back(line);
            } else {
                verticalXs.push_back(line.x1);
                QCOMPARE(line.y1, FIRST_TABLE_TOP);
                QCOMPARE(line.y2, FIRST_TABLE_TOP + 4 * LINE);
            }
        }
        // There is one under the header and one under each of the first two rows; the bottom rule
        // closes the last row.
        QCOMPARE(horizontal.size(), size_t(3));
        // The first is at 689 + 82 = 771, within the header's line and below its text.
        for (int k = 0; k < 3; ++k) {
            const int y = FIRST_TABLE_TOP + 82 + k * LINE; // trunc(0.85 x 97) below each line's top
            QCOMPARE(QLine(horizontal[k].x1, horizontal[k].y1, horizontal[k].x2, horizontal[k].y2),
                     QLine(270, y, x - GAP / 2, y));
        }
        QCOMPARE(verticalXs, VerticalLineXs(widths));
        const RecordingSurface::Call bottomRule = surface.LinesWithPen(RULE).back();
        QCOMPARE(bottomRule.y1, FIRST_TABLE_TOP + 4 * LINE);
    }

    void rowsContinueOnFurtherPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // 38 rows fill the first page (one free line above the page number), 42 each further page.
        QTest::newRow("empty") << 0 << 1;
        // With 38 rows the table ends at 689 + 39 x 97 = 4472, and 4472 + 97 = 4569 stays above
        // the page number at 4603; a 39th row would push that to 4666.
        QTest::newRow("first page full") << 38 << 1;
        QTest::newRow("one more") << 39 << 2;
        // A later page holds 42 rows (301 + 43 x 97 = 4472). Pages 1 to 4 then take 38 + 3 x 42 =
        // 164 rows, and the last 36 go on page 5.
        QTest::newRow("200 gateways") << 200 << 5;
    }
    void rowsContinueOnFurtherPages()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        const ReportContent content = SampleReport(rows);
        RecordingSurface measure;
        const GatewayReportLayout layout(measure, content, W, H);
        QCOMPARE(layout.PageCount(), pages);

        int nextRow = 0;
        for (int page = 0; page < pages; ++page) {
            RecordingSurface surface;
            layout.DrawPage(surface, page, STAMP);
            // Only page 0 carries the PC block, so later tables start four lines higher, at 301
            // instead of 689.
            const int tableTop = page == 0 ? FIRST_TABLE_TOP : NEXT_TABLE_TOP;
            const RecordingSurface::Call* header = surface.Text("MAC adresse");
            QVERIFY(header != nullptr);
            QCOMPARE(header->y1, tableTop);
            // The PC labels appear on page 0 only, while the stamp and the page number appear on
            // every page.
            QCOMPARE(surface.Text("PC navn:") != nullptr, page == 0);
            QVERIFY(surface.Text(STAMP) != nullptr);
            const RecordingSurface::Call* number = surface.Text(PageNumberText(page + 1));
            QVERIFY(number != nullptr);
            QCOMPARE(number->y1, H - LINE);

            // The page's MAC cells: the next rows in order, one line apart under the header.
            const auto [first, end] = layout.RowsOfPage(page);
            QCOMPARE(first, nextRow);
            for (int row = first; row < end; ++row) {
                // Column 5 is the MAC, unique for each sample gateway, so it shows which rows
                // landed on this page.
                const RecordingSurface::Call* mac = surface.Text(content.rows[row][5]);
                QVERIFY(mac != nullptr);
                QCOMPARE(mac->y1, tableTop + (row - first + 1) * LINE);
            }
            // The pages must cover consecutive row ranges with no gap and no overlap, and together
            // they must place every row.
            nextRow = end;
            const int bottomRuleY = surface.LinesWithPen(RULE).back().y1;
            QCOMPARE(bottomRuleY, tableTop + (end - first + 1) * LINE);
            // At least one free line must stay between the bottom rule and the page number.
            QVERIFY(bottomRuleY + LINE <= H - LINE);
        }
        QCOMPARE(nextRow, rows);
    }

    void aPageTooSmallForAnyRowStillTakesOne()
    {
        RecordingSurface measure;
        // At 700 dots the first table top (689) already lies below the page number's line (603),
        // yet each page still takes one row, so three gateways give three pages.
        const GatewayReportLayout layout(measure, SampleReport(3), W, 700);
        QCOMPARE(layout.PageCount(), 3);
    }

    void longHeadersAreCut()
    {
        ReportContent content = Content({});
        content.headers[0] = QString(150, QLatin1Char('x'));
        RecordingSurface surface;
        GatewayReportLayout(surface, content, W, H).DrawPage(surface, 0, STAMP);
        // The test expects the 150-character header to be drawn as its first 99 characters.
        QVERIFY(surface.Text(QString(99, QLatin1Char('x'))) != nullptr);
    }
};

QTEST_MAIN(TestReportLayout)
#include "TestReportLayout.moc"
