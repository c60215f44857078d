// The gateway list driven through the real widgets: filters, sorting, the remembered selection,
// column widths, the link column and the context menu.
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "discovery/ui/QuarnelIcons.h"
#include "support/ScriptedPrompter.h"
#include "UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

using namespace quarnel;
using namespace quarnel::test;

namespace {

struct Fixture
{
    // The member list below puts every seam, and the view, before the form, so all of them are
    // built when this initialiser hands them to the form; moving form up among them would pass it
    // references to members not yet constructed.
    Fixture() : form(view, prompter, opener)
    {
        // Ties the view to the form's list, so the view's searches, refresh ticks and selection
        // work reach the rows these tests read back.
        view.SetGatewayList(&form.List());
        // The pause seam gets a lambda that ignores its argument and returns at once.
        view.SetPause([](int) {});
        // The form is sized and shown because the tests read geometry: cell rectangles for mouse
        // clicks, scroll bar ranges, section positions and the viewport width that caps a column.
        form.resize(1200, 500);
        form.show();
    }

    // A record with a key already in the view replaces the old one, which is how the tests make a
    // gateway answer again.
    void Add(std::unique_ptr<GatewayRecord> record) { view.AddOrReplaceDevice(std::move(record)); }
    GatewayList& list() { return form.List(); }
    GatewayListModel& model() { return form.List().Model(); }
    // Reads the texts the model holds for each row, top to bottom, not what the widget paints;
    // `column` is a column constant and is used as an index into each row's texts.
    QStringList Column(int column)
    {
        QStringList texts;
        for (const GatewayRow& row : model().Rows()) {
            texts.append(row.texts[static_cast<size_t>(column)]);
        }
        return texts;
    }
    // The keys of the model's rows in shown order, compared against RebuiltKeys after refreshes.
    QList<GatewayKey> ShownKeys()
    {
        QList<GatewayKey> keys;
        for (const GatewayRow& row : model().Rows()) {
            keys.append(row.key);
        }
        return keys;
    }
    // The keys a rebuild of every row from the table gives, in sort order, for the filters shown.
    QList<GatewayKey> RebuiltKeys()
    {
        std::vector<GatewayRow> rows;
        for (const auto& [key, record] : view.Devices()) {
            // Mirrors the form's two filter boxes: a PT44-IP record counts only while its box is
            // ticked, any other record only while the gateways box is ticked.
            if (record->IsPT44Ip() ? form.ShowPt44IpBox()->isChecked() : form.ShowGatewaysBox()->isChecked()) {
                rows.push_back(GatewayRow::FromRecord(key, *record));
            }
        }
        // Sorting with the model's own Before keeps this expectation on the model's current column
        // and direction, ties included.
        std::sort(rows.begin(), rows.end(),
                  [this](const GatewayRow& a, const GatewayRow& b) { return model().Before(a, b); });
        QList<GatewayKey> keys;
        for (const GatewayRow& row : rows) {
            keys.append(row.key);
        }
        return keys;
    }
    // The centre of a cell in viewport coordinates, the space QTest mouse events on the viewport
    // use; a row scrolled out of sight gives a point outside the viewport.
    QPoint CellCentre(int row, int column)
    {
        return form.Table()->visualRect(model().index(row, column)).center();
    }
    void Select(int row)
    {
        // Clicks the Type cell, not the IP cell, so the row is only selected and no web page is
        // opened.
        QTest::mouseClick(form.Table()->viewport(), Qt::LeftButton, {}, CellCentre(row, COLUMN_TYPE));
    }

    ScriptedPrompter prompter;
    RecordingUrlOpener opener;
    RecordingSender sender;
    FakeDatagramSource receiveSource;
    FixedClock clock{TestNow()};
    FakeNetworkInformation network;
    CQuarnelView view{ViewSeams{sender, receiveSource, clock, network, prompter}};
    QuarnelForm form;
};

// QIcon has no equality, so icons are compared by their 16x16 renderings.
QImage IconImage(const QVariant& icon)
{
    return icon.value<QIcon>().pixmap(16, 16).toImage();
}

} // namespace

class TestGatewayList final : public QObject
{
    Q_OBJECT

private slots:
    void columnsHaveTheirHeadersAndStartWide()
    {
        Fixture f;
        const QStringList expected{"Type",     "Beskrivelse", "ID-nummer",  "Software",
                                   "Revision", "MAC adresse", "IP adresse", "Netmaske",
                                   "Gateway",  "Port",        "Oppetid",    "Kryptering"};
        QCOMPARE(f.model().columnCount(), 12);
        const QFontMetrics metrics(f.form.Table()->horizontalHeader()->font());
        for (int column = 0; column < 12; ++column) {
            QCOMPARE(f.model().headerData(column, Qt::Horizontal).toString(), expected.at(column));
            // With no rows yet, each column's width is its header text's advance in the header
            // font plus the header's extra room, so a header is never cut off.
            QCOMPARE(f.form.Table()->horizontalHeader()->sectionSize(column),
                     metrics.horizontalAdvance(expected.at(column)) +
                         GatewayList::HeaderRoom(*f.form.Table()->horizontalHeader()));
        }
        // The list starts with gateways shown and PT44-IP units hidden.
        QVERIFY(f.form.ShowGatewaysBox()->isChecked());
        QVERIFY(!f.form.ShowPt44IpBox()->isChecked());
    }

    void filtersChooseRowsAtOnce_data()
    {
        QTest::addColumn<bool>("gateways");
        QTest::addColumn<bool>("pt44ip");
        QTest::addColumn<QStringList>("types");
        // Each expected list is in sorted order, because the test sorts the shown types before
        // comparing and so does not depend on the list's sort order.
        QTest::newRow("start") << true << false << QStringList{"RQ58 v1", "RQ58 v2"};
        QTest::newRow("both") << true << true << QStringList{"PT44-IP", "RQ58 v1", "RQ58 v2"};
        QTest::newRow("pt44 only") << false << true << QStringList{"PT44-IP"};
        QTest::newRow("none") << false << false << QStringList{};
    }
    void filtersChooseRowsAtOnce()
    {
        QFETCH(bool, gateways);
        QFETCH(bool, pt44ip);
        QFETCH(QStringList, types);
        Fixture f;
        f.Add(V1Record(1));
        f.Add(V2Record(2));
        // Of the three records, only this one is shown with the PT44-IP box alone, so it is the
        // row that box governs.
        f.Add(V2Record(3, 4));
        f.list().RebuildList();
        // Clicking a box rebuilds at once; no refresh tick is involved.
        if (f.form.ShowGatewaysBox()->isChecked() != gateways) {
            QCheckBox* box = f.form.ShowGatewaysBox();
            // This box is toggled by a real mouse click half the box's height in from its top left
            // corner, and the other by click(), so both ways of changing a filter must rebuild the
            // list.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
        }
        if (f.form.ShowPt44IpBox()->isChecked() != pt44ip) {
            f.form.ShowPt44IpBox()->click();
        }
        QStringList shown = f.Column(COLUMN_TYPE);
        shown.sort();
        QCOMPARE(shown, types);
    }

    void sortCases_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<quint32>>("values"); // IP, uptime or port of rows 1, 2, ...
        QTest::addColumn<QList<int>>("ascending");  // row numbers in expected ascending order
        const quint32 ip192_20 = 0xC0A80114;
        const quint32 ip192_100 = 0xC0A80164;
        const quint32 ip10_1_8 = 0x0A000108;
        const quint32 ip10_0_9 = 0x0A000009;
        QTest::newRow("ip by host part")
            << int(COLUMN_IP) << QList<quint32>{ip192_100, ip192_20} << QList<int>{2, 1};
        QTest::newRow("ip last octet first")
            << int(COLUMN_IP) << QList<quint32>{ip10_0_9, ip10_1_8} << QList<int>{2, 1};
        QTest::newRow("uptime by seconds not text")
            << int(COLUMN_UPTIME) << QList<quint32>{2 * 86400, 86399} << QList<int>{2, 1};
        // The expected order 1, 0x80000000, 0xFFFFFFF0 is plain unsigned order, so values at or
        // above 2^31 must not compare as negative.
        QTest::newRow("uptime beyond 2^31 stays consistent")
            << int(COLUMN_UPTIME) << QList<quint32>{0xFFFFFFF0u, 1, 0x80000000u} << QList<int>{2, 3, 1};
        // Ports compare as text: "10001" comes before "7272" because '1' sorts before '7'.
        QTest::newRow("port as text") << int(COLUMN_PORT) << QList<quint32>{7272, 10001} << QList<int>{2, 1};
    }
    void sortCases()
    {
        QFETCH(int, column);
        QFETCH(QList<quint32>, values);
        QFETCH(QList<int>, ascending);
        Fixture f;
        for (int i = 0; i < values.size(); ++i) {
            auto record = V1Record(static_cast<uint8_t>(i + 1));
            // Naming each row after its position in `values` lets the order be read from the
            // description column, whatever column is sorted; each record also gets its own key
            // from i + 1.
            record->m_description = "row " + std::to_string(i + 1);
            if (column == COLUMN_IP) {
                record->m_ip = values.at(i);
            } else if (column == COLUMN_UPTIME) {
                record->m_uptime = values.at(i);
            } else {
                record->m_port = static_cast<uint16_t>(values.at(i));
            }
            f.Add(std::move(record));
        }
        f.list().RebuildList();
        QStringList expected;
        for (int row : ascending) {
            expected.append(QStringLiteral("row %1").arg(row));
        }
        QHeaderView* header = f.form.Table()->horizontalHeader();
        // A click five pixels into the column's header section sorts as a user would; the first
        // sort of a column is ascending.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        QCOMPARE(f.Column(COLUMN_DESCRIPTION), expected);
        // The same header again: descending; the rows also stay sorted through a rebuild.
        f.list().SortByColumn(column);
        f.list().RebuildList();
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(f.Column(COLUMN_DESCRIPTION), expected);
    }

    void headerArrowFollowsSortColumnAndDirection()
    {
        Fixture f;
        f.list().SortByColumn(COLUMN_UPTIME);
        // The icon names give the pictures for the two directions; the test checks that the
        // ascending one sits on the sorted header first, and the descending one after the second
        // sort.
        const QImage down = SortAscendingIcon().pixmap(16, 16).toImage();
        const QImage up = SortDescendingIcon().pixmap(16, 16).toImage();
        QCOMPARE(IconImage(f.model().headerData(COLUMN_UPTIME, Qt::Horizontal, Qt::DecorationRole)), down);
        f.list().SortByColumn(COLUMN_UPTIME);
        // SortDirection is 1 for ascending and -1 for descending.
        QCOMPARE(f.model().SortDirection(), -1);
        QCOMPARE(IconImage(f.model().headerData(COLUMN_UPTIME, Qt::Horizontal, Qt::DecorationRole)), up);
        // Another column: ascending, and only that header carries the arrow.
        f.list().SortByColumn(COLUMN_PORT);
        QCOMPARE(f.model().SortDirection(), 1);
        QCOMPARE(IconImage(f.model().headerData(COLUMN_PORT, Qt::Horizontal, Qt::DecorationRole)), down);
        // Every header but the sorted one must carry no decoration at all, not just a different
        // arrow.
        for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
            if (column != COLUMN_PORT) {
                QVERIFY(!f.model().headerData(column, Qt::Horizontal, Qt::DecorationRole).isValid());
            }
        }
    }

    void selectionSurvivesRebuildsSortsAndANewSearch()
    {
        Fixture f;
        f.view.OnAdapterChanged(-1); // no adapter: searches send nothing
        for (uint8_t n = 1; n <= 3; ++n) {
            f.Add(V1Record(n));
        }
        f.list().SortByColumn(COLUMN_DESCRIPTION);
        f.list().RebuildList();
        // Selecting the middle row makes the view remember that row's MAC text, which the rest of
        // the test follows.
        f.Select(1);
        const QString chosen = f.Column(COLUMN_MAC).at(1);
        QCOMPARE(f.view.SelectedMacText(), chosen);

        f.list().RebuildList();
        // After the flip the selected gateway sits at another index; SelectedOrOnlyRow must follow
        // the remembered MAC, not keep the old index.
        f.list().SortByColumn(COLUMN_DESCRIPTION); // now descending: the row moves
        QCOMPARE(f.model().Row(f.list().SelectedOrOnlyRow().value()).texts[COLUMN_MAC], chosen);

        // A new search empties the list; the MAC is remembered, and the row is selected again
        // when its gateway answers.
        f.view.StartSearch();
        QCOMPARE(f.model().rowCount(), 0);
        QCOMPARE(f.view.SelectedMacText(), chosen);
        // This record is not the remembered one, so nothing is selected yet; record 2 then carries
        // the remembered MAC, and its row alone becomes selected.
        f.Add(V1Record(3));
        f.list().RebuildList();
        QVERIFY(f.form.Table()->selectionModel()->selectedRows().isEmpty());
        f.Add(V1Record(2));
        f.list().RebuildList();
        const auto selected = f.form.Table()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(f.model().Row(selected.first().row()).texts[COLUMN_MAC], chosen);
    }

    void rebuildKeepsTheScrollPosition()
    {
        Fixture f;
        for (int n = 1; n <= 200; ++n) {
            f.Add(V1Record(static_cast<uint8_t>(n)));
        }
        f.list().RebuildList();
        QScrollBar* bar = f.form.Table()->verticalScrollBar();
        // Letting the event loop run once lets the view lay out the 200 rows, so the scroll bar's
        // maximum is known before it is set.
        QTest::qWait(0);
        bar->setValue(bar->maximum() / 2);
        const int value = bar->value();
        QVERIFY(value > 0);
        f.list().RebuildList();
        QTest::qWait(0);
        QCOMPARE(bar->value(), value);
    }

    // While replies keep arriving, a list the user has scrolled stays where it is, also when the
    // selected row is out of sight and rows are inserted and moved around it.
    void refreshKeepsTheUsersScrollPositionAndSelection()
    {
        Fixture f;
        // Initial uptimes of n times 10 make record 1 the top row in ascending uptime order; it is
        // selected, then the list is scrolled to the bottom so the selected row is out of sight.
        f.list().SortByColumn(COLUMN_UPTIME);
        for (int n = 1; n <= 200; ++n) {
            f.Add(V1Record(static_cast<uint8_t>(n), 0xC0000200, static_cast<uint32_t>(n * 10)));
        }
        f.list().RebuildList();
        f.Select(0);
        const QString chosen = f.Column(COLUMN_MAC).at(0);
        QScrollBar* bar = f.form.Table()->verticalScrollBar();
        QTest::qWait(0);
        bar->setValue(bar->maximum());
        const int value = bar->value();
        QVERIFY(value > 0);
        for (int tick = 0; tick < 3; ++tick) {
            // Gateways answering again with new uptimes (rows move), and new ones.
            for (int n = 1 + tick; n <= 200; n += 7) {
                f.Add(V1Record(static_cast<uint8_t>(n), 0xC0000200, static_cast<uint32_t>(2005 - n)));
            }
            auto extra = V1Record(static_cast<uint8_t>(tick + 1));
            // Setting the fifth MAC byte gives a key none of the 200 gateways has, so each tick
            // also inserts a row.
            extra->m_mac[4] = 0x07;
            f.Add(std::move(extra));
            f.view.OnSocketData(nullptr, 0); // marks the list dirty, as every datagram does
            // The refresh tick, not RebuildList, does the update here, as it does while replies
            // arrive.
            f.view.OnRefreshTick();
            QTest::qWait(0);
            // The scroll position must not move to bring the selected row into view, and the
            // selection and current index must stay on the chosen gateway.
            QCOMPARE(bar->value(), value);
            const auto selected = f.form.Table()->selectionModel()->selectedRows();
            QCOMPARE(selected.size(), 1);
            QCOMPARE(f.model().Row(selected.first().row()).texts[COLUMN_MAC], chosen);
            QCOMPARE(f.form.Table()->currentIndex().row(), selected.first().row());
        }
    }

    // Refreshes change the rows in place; after each the rows are exactly those a rebuild from
    // the table gives, in the sort order (equal rows by key, highest first), with the new texts.
    void refreshGivesTheRowsOfAFullRebuild()
    {
        Fixture f;
        // The tester checks every change signal the model emits, so in-place refreshes must report
        // inserts, moves and removals consistently.
        QAbstractItemModelTester tester(&f.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The expected keys below drop every PT44-IP record, so the box is made sure to be off.
        f.form.ShowPt44IpBox()->setChecked(false);
        const auto expectedKeys = [&f] {
            std::vector<GatewayRow> rows;
            for (const auto& [key, record] : f.view.Devices()) {
                if (!record->IsPT44Ip()) {
                    rows.push_back(GatewayRow::FromRecord(key, *record));
                }
            }
            std::sort(rows.begin(), rows.end(),
                      [&f](const GatewayRow& a, const GatewayRow& b) { return f.model().Before(a, b); });
            QList<GatewayKey> keys;
            for (const GatewayRow& row : rows) {
                keys.append(row.key);
            }
            return keys;
        };
        const auto shownKeys = [&f] {
            QList<GatewayKey> keys;
            for (const GatewayRow& row : f.model().Rows()) {
                keys.append(row.key);
            }
            return keys;
        };
        // A fixed seed and a linear congruential step make every run draw the same sequence; (seed
        // >> 8) % below gives 0 to below - 1.
        uint32_t seed = 7;
        const auto random = [&seed](uint32_t below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % below;
        };
        for (const int column : {COLUMN_UPTIME, COLUMN_DESCRIPTION, COLUMN_IP, COLUMN_PORT}) {
            f.list().SortByColumn(column);
            for (int tick = 0; tick < 6; ++tick) {
                for (int i = 0; i < 15; ++i) {
                    // Keys come from only 60 values, so later draws replace records already listed
                    // and their rows must be changed or moved, not duplicated.
                    const auto n = static_cast<uint8_t>(random(60));
                    if (random(5) == 0) {
                        // One draw in five adds a v2 record, half of those with 4 as the second
                        // argument, which the test's filter treats as PT44-IP and leaves out.
                        f.Add(V2Record(n, random(2) == 0 ? 4 : 0));
                        continue;
                    }
                    // Few distinct IPs, uptimes, descriptions and ports make many rows equal in
                    // the sorted column, so the tie-break by key is exercised on every column.
                    auto record = V1Record(n, 0x0A000000u + random(4) * 256 + random(3), random(5) * 100);
                    record->m_description = "Port " + std::to_string(random(4));
                    record->m_port = static_cast<uint16_t>(random(2) == 0 ? 7272 : 10001);
                    f.Add(std::move(record));
                }
                f.list().RebuildList();
                QCOMPARE(shownKeys(), expectedKeys());
                for (const GatewayRow& row : f.model().Rows()) {
                    // Replaced records must also update the texts of rows that did not move,
                    // checked here on the uptime column.
                    QCOMPARE(row.texts[COLUMN_UPTIME], GatewayColumnText(*f.view.Devices().at(row.key), COLUMN_UPTIME));
                }
            }
            // Each column is also checked descending before the next column is sorted.
            f.list().SortByColumn(column); // and descending
            f.list().RebuildList();
            QCOMPARE(shownKeys(), expectedKeys());
        }
        // Guards against the random draws leaving too few rows for the checks to mean anything.
        QVERIFY(f.model().rowCount() > 20);
    }

    // A refresh with more rows to make than one slice takes makes them over several turns of the
    // event loop. A refresh or a reset while slices are due neither repeats nor loses a row.
    void largeRefreshEndsWithTheRowsOfAFullRebuild()
    {
        Fixture f;
        QAbstractItemModelTester tester(&f.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.view.OnAdapterChanged(-1); // no adapter: searches send nothing
        f.list().SortByColumn(COLUMN_UPTIME);
        const auto gateway = [](int n, uint32_t uptime) {
            auto record = V1Record(0, 0x0A000000u + static_cast<uint32_t>(n), uptime);
            record->m_mac = {0x00, 0x20, 0x4A, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                             static_cast<uint8_t>(n)};
            return record;
        };
        const int slice = static_cast<int>(GatewayList::ROWS_PER_SLICE);
        // Two full slices and 100 more rows need three slices to finish.
        const int gateways = 2 * slice + 100;
        const auto everyGatewayAnswers = [&](uint32_t uptime) {
            for (int n = 1; n <= gateways; ++n) {
                // Uptimes of n * 7 % 1000 on top of the base make the sort order differ from the
                // key order.
                f.Add(gateway(n, uptime + static_cast<uint32_t>(n * 7 % 1000)));
            }
        };
        const auto runSlices = [&f] {
            // Runs the event loop, for up to 60 seconds, until the list has no slice left to make.
            QTRY_VERIFY_WITH_TIMEOUT(!f.list().SlicePending(), 60000);
        };
        const auto uptimesShown = [&f] {
            for (const GatewayRow& row : f.model().Rows()) {
                if (row.texts[COLUMN_UPTIME] != GatewayColumnText(*f.view.Devices().at(row.key), COLUMN_UPTIME)) {
                    return false;
                }
            }
            return true;
        };

        everyGatewayAnswers(100);
        f.list().RebuildList();
        // The rebuild makes exactly one slice at once and leaves the rest to later turns of the
        // event loop.
        QCOMPARE(f.model().rowCount(), slice);
        QVERIFY(f.list().SlicePending());
        // Another refresh before the slices are done: gateways with and without a row yet answer
        // again, and new ones arrive.
        for (int n = 1; n <= gateways; n += 97) {
            f.Add(gateway(n, 5));
        }
        for (int n = gateways + 1; n <= gateways + 40; ++n) {
            f.Add(gateway(n, 7));
        }
        f.list().RebuildList();
        runSlices();
        QCOMPARE(f.ShownKeys(), f.RebuiltKeys());
        QVERIFY(uptimesShown());

        // Every gateway answers again, and the slices meet a filter change: every row is made
        // again, for the new filters.
        for (uint8_t n = 1; n <= 3; ++n) {
            auto unit = V2Record(n, 4); // PT44-IP, not listed so far
            // A fourth MAC byte of 0x7F keeps these units apart from every gateway(n) here, whose
            // fourth byte is n >> 16, which is 0 for these counts.
            unit->m_mac[3] = 0x7F;
            f.Add(std::move(unit));
        }
        everyGatewayAnswers(2000);
        f.list().RebuildList();
        QVERIFY(f.list().SlicePending());
        // The filter changes while slices are still due; the final rows must match the new filters
        // with nothing left from the old pass.
        f.form.ShowPt44IpBox()->click();
        runSlices();
        QCOMPARE(f.ShownKeys(), f.RebuiltKeys());
        QVERIFY(uptimesShown());

        // And a new search: none of the old rows come back.
        everyGatewayAnswers(3000);
        f.list().RebuildList();
        QVERIFY(f.list().SlicePending());
        // A new search while slices are due must drop the rows still waiting, so only the two
        // gateways that answer afterwards are listed.
        f.view.StartSearch();
        f.Add(gateway(gateways + 1000, 1));
        f.Add(gateway(gateways + 1001, 2));
        f.list().RebuildList();
        runSlices();
        QCOMPARE(f.ShownKeys(), f.RebuiltKeys());
        QCOMPARE(f.model().rowCount(), 2);
    }

    void selectedKeyIsTheSelectedOrTheOnlyRow()
    {
        Fixture f;
        // An empty list gives no key.
        QCOMPARE(f.list().SelectedKey(), std::nullopt);
        f.Add(V1Record(7));
        f.list().RebuildList();
        QCOMPARE(f.list().SelectedKey(), std::optional<GatewayKey>(0x00204A000007)); // the only row (its whole MAC)
        f.Add(V1Record(8));
        f.list().RebuildList();
        // With two rows and no selection the list cannot pick one, so no key.
        QCOMPARE(f.list().SelectedKey(), std::nullopt); // two rows, none selected
        f.Select(0);
        QCOMPARE(f.list().SelectedKey(), std::optional<GatewayKey>(f.model().Row(0).key));
    }

    void columnsWidenToFitAndNeverShrink()
    {
        Fixture f;
        QHeaderView* header = f.form.Table()->horizontalHeader();
        // The width before any row is the header-based start width.
        const int before = header->sectionSize(COLUMN_DESCRIPTION);
        auto record = V1Record(1);
        record->m_description = std::string(20, 'W');
        f.Add(std::move(record));
        f.list().RebuildList();
        const int wide = header->sectionSize(COLUMN_DESCRIPTION);
        // Its text's width plus the column's extra pixels, give or take kerning.
        const int text = f.form.Table()->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('W')));
        // A tolerance of two pixels allows for kerning; the failure message gives the measured
        // width less the text advance.
        QVERIFY2(qAbs(wide - (text + GatewayList::EXTRA_WIDTH[COLUMN_DESCRIPTION])) <= 2,
                 qPrintable(QString::number(wide - text)));
        QVERIFY(wide > before);
        // Narrowed by hand, the column fits its texts again at the next refresh, as the list is
        // rebuilt from all its rows.
        header->resizeSection(COLUMN_DESCRIPTION, 40);
        f.Add(V1Record(9));
        f.list().RebuildList();
        QCOMPARE(header->sectionSize(COLUMN_DESCRIPTION), wide);
        // After a new search the list holds only a shorter text, yet the column keeps its width:
        // columns widen but never shrink.
        f.view.StartSearch();
        f.Add(V1Record(2));
        f.list().RebuildList();
        QCOMPARE(header->sectionSize(COLUMN_DESCRIPTION), wide);

        // Texts beyond Latin-1 (the euro sign of Windows-1252) are measured as shaped.
        auto euro = V1Record(3);
        euro->m_description = std::string(40, '\x80');
        f.Add(std::move(euro));
        f.list().RebuildList();
        // Unlike the Latin text above, this width must match exactly: the advance of 40 euro signs
        // plus the column's extra pixels.
        QCOMPARE(header->sectionSize(COLUMN_DESCRIPTION),
                 f.form.Table()->fontMetrics().horizontalAdvance(QString(40, QChar(0x20AC))) +
                     GatewayList::EXTRA_WIDTH[COLUMN_DESCRIPTION]);
    }

    void longTextWidensItsColumnOnlyToAShareOfTheView()
    {
        Fixture f;
        auto v2 = V2Record(1);
        v2->m_description = std::string(255, 'W');
        f.Add(std::move(v2));
        f.list().RebuildList();
        CListCtrlEx* table = f.form.Table();
        const int width = table->horizontalHeader()->sectionSize(COLUMN_DESCRIPTION);
        // A 255-character text widens the column only to WIDTH_CAP_PERCENT of the viewport width,
        // in integer pixels; a 1000-pixel viewport at 40 percent gives 400.
        QCOMPARE(width, table->viewport()->width() * GatewayList::WIDTH_CAP_PERCENT / 100);
        // Type, MAC and IP address still fit beside it, and the tooltip has the whole text.
        QVERIFY(table->horizontalHeader()->sectionViewportPosition(COLUMN_IP) +
                    table->horizontalHeader()->sectionSize(COLUMN_IP) <=
                table->viewport()->width());
        QTextDocument tip;
        // The tooltip is HTML, so it is parsed before its plain text is compared with the whole
        // description.
        tip.setHtml(f.model().data(f.model().index(0, COLUMN_DESCRIPTION), Qt::ToolTipRole).toString());
        QCOMPARE(tip.toPlainText(), QString(255, QLatin1Char('W')));
    }

    void networkTextsShowAsTheirLiteralText_data()
    {
        QTest::addColumn<QString>("description");
        // Each text is something a rich-text renderer would act on: an image to load, tags, an
        // entity, a doctype, runs of spaces.
        QTest::newRow("image") << QStringLiteral("<img src=\"/dev/zero\">");
        QTest::newRow("bold") << QStringLiteral("<b>Hoveddør</b>");
        QTest::newRow("entity") << QStringLiteral("A &amp; B");
        QTest::newRow("doctype") << QStringLiteral("<!DOCTYPE html><p>x</p>");
        QTest::newRow("spaces") << QStringLiteral("a   b <i>");
    }

    void networkTextsShowAsTheirLiteralText()
    {
        QFETCH(QString, description);
        Fixture f;
        auto record = V1Record(1);
        // All these texts are ASCII except the ø, which has the same byte in Latin-1 and
        // Windows-1252, so toLatin1 gives the bytes a gateway would send.
        record->m_description = description.toLatin1().toStdString(); // Latin-1 is Windows-1252 here
        f.Add(std::move(record));
        f.list().RebuildList();
        const QModelIndex cell = f.model().index(0, COLUMN_DESCRIPTION);
        // The cell shows the characters as sent, entities and tags included.
        QCOMPARE(f.model().data(cell, Qt::DisplayRole).toString(), description);

        // The tooltip widget decides between plain and rich text by looking; whatever it decides,
        // it must show the gateway's text as sent and load nothing.
        const QString tip = f.model().data(cell, Qt::ToolTipRole).toString();
        QTextDocument shown;
        if (Qt::mightBeRichText(tip)) {
            shown.setHtml(tip);
        } else {
            shown.setPlainText(tip);
        }
        QCOMPARE(shown.toPlainText(), description);
        // No image tag may survive in the tooltip source, whether or not it is shown as rich text.
        QVERIFY(!tip.contains(QStringLiteral("<img")));

        // And for real: the table's own tooltip, under the mouse.
        QHelpEvent help(QEvent::ToolTip, f.CellCentre(0, COLUMN_DESCRIPTION),
                        f.form.Table()->viewport()->mapToGlobal(f.CellCentre(0, COLUMN_DESCRIPTION)));
        QApplication::sendEvent(f.form.Table()->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
    }

    void ipCellFlagsAddressConflicts()
    {
        Fixture f;
        f.network.adapters.adapters = {TestAdapter()}; // 192.0.2.1/24
        // Reading the fake network's adapters and choosing the first gives the view the PC's
        // address and subnet that the IP cells are checked against.
        f.view.ReadPcInformation();
        f.view.OnAdapterChanged(0);
        f.Add(V1Record(2));             // 192.0.2.2: nothing wrong
        f.Add(V1Record(3, 0x0A000009)); // 10.0.0.9
        f.Add(V1Record(4, 0xC0000201)); // the PC's own address
        f.list().RebuildList();

        const QImage globe = GlobeIcon().pixmap(16, 16).toImage();
        const QImage warning = GlobeWarningIcon().pixmap(16, 16).toImage();
        QVERIFY(globe != warning);
        // RowOfMac is dereferenced unchecked, so each MAC asked for must be listed.
        const auto cell = [&f](const char* mac, int column) {
            return f.model().index(*f.model().RowOfMac(QString::fromLatin1(mac)), column);
        };
        const auto tip = [&f](const QModelIndex& index) {
            QTextDocument shown;
            shown.setHtml(f.model().data(index, Qt::ToolTipRole).toString());
            return shown.toPlainText();
        };
        // An address in the PC's subnet that is not the PC's own gets the plain globe; the other
        // two get the warning globe and a reason in the tooltip.
        QCOMPARE(IconImage(f.model().data(cell("00:20:4a:00:00:02", COLUMN_IP), Qt::DecorationRole)), globe);
        // Every tooltip ends with the adapter the gateway answered on.
        const QString answered = QString::fromUtf8("\nSvarede på: Testnet (veth0)");
        QCOMPARE(tip(cell("00:20:4a:00:00:02", COLUMN_IP)), QStringLiteral("http://192.0.2.2") + answered);
        QCOMPARE(IconImage(f.model().data(cell("00:20:4a:00:00:03", COLUMN_IP), Qt::DecorationRole)), warning);
        QCOMPARE(tip(cell("00:20:4a:00:00:03", COLUMN_IP)),
                 QString::fromUtf8("http://10.0.0.9\nIkke på denne pc's subnet: gatewayen kan konfigureres, "
                                   "men ikke nås via IP") +
                     answered);
        QCOMPARE(IconImage(f.model().data(cell("00:20:4a:00:00:04", COLUMN_IP), Qt::DecorationRole)), warning);
        QCOMPARE(tip(cell("00:20:4a:00:00:04", COLUMN_IP)),
                 QStringLiteral("http://192.0.2.1\nSamme IP-adresse som denne pc") + answered);
        // The flag lives in the icon and the tooltip: the texts and the other cells stay as they were.
        QCOMPARE(f.model().data(cell("00:20:4a:00:00:03", COLUMN_IP)).toString(), QStringLiteral("10.0.0.9"));
        // The MAC cell of the flagged gateway has no icon, and its tooltip is only its text and
        // the adapter line.
        QVERIFY(!f.model().data(cell("00:20:4a:00:00:03", COLUMN_MAC), Qt::DecorationRole).isValid());
        QCOMPARE(tip(cell("00:20:4a:00:00:03", COLUMN_MAC)), QStringLiteral("00:20:4a:00:00:03") + answered);
    }

    void linkClickOpensTheRowsWebPage()
    {
        Fixture f;
        f.Add(V1Record(1, 0xC0000214)); // 192.0.2.20
        f.Add(V1Record(2, 0xC000020A)); // 192.0.2.10
        f.list().RebuildList();
        // The sort order of the two rows is not fixed here, so the row is found by its IP text.
        const int row = static_cast<int>(f.Column(COLUMN_IP).indexOf(QStringLiteral("192.0.2.20")));
        QTest::mouseClick(f.form.Table()->viewport(), Qt::LeftButton, {}, f.CellCentre(row, COLUMN_IP));
        QCOMPARE(f.opener.opened, QStringList{QStringLiteral("http://192.0.2.20")});
        // A click on the link also selects its row.
        QCOMPARE(f.list().SelectedOrOnlyRow(), std::optional<int>(row));
        // Clicks in other columns only select.
        QTest::mouseClick(f.form.Table()->viewport(), Qt::LeftButton, {}, f.CellCentre(1 - row, COLUMN_MAC));
        QCOMPARE(f.opener.opened.size(), 1);
    }

    void handPointerFollowsTheColumnWhereverItIs()
    {
        Fixture f;
        f.Add(V1Record(1));
        f.list().RebuildList();
        CListCtrlEx* table = f.form.Table();
        QHeaderView* header = table->horizontalHeader();
        QVERIFY(table->IsOverLink(f.CellCentre(0, COLUMN_IP)));
        QVERIFY(!table->IsOverLink(f.CellCentre(0, COLUMN_MAC)));
        // The same x in the IP column but near the viewport's bottom edge, below the only row, is
        // no link.
        QVERIFY(!table->IsOverLink(QPoint(f.CellCentre(0, COLUMN_IP).x(), table->viewport()->height() - 2)));

        // Dragged to the front: the hand goes with the column.
        header->moveSection(header->visualIndex(COLUMN_IP), 0);
        QVERIFY(table->IsOverLink(QPoint(5, f.CellCentre(0, COLUMN_IP).y())));
        QVERIFY(!table->IsOverLink(f.CellCentre(0, COLUMN_TYPE)));

        // Scrolled sideways: still the cell under the pointer.
        table->resize(300, table->height());
        table->horizontalScrollBar()->setValue(40);
        const QPoint cell = f.CellCentre(0, COLUMN_IP);
        QVERIFY(table->IsOverLink(cell));
        QTest::mouseMove(table->viewport(), cell);
        // The cursor shape is only changed by mouse movement over the viewport: a hand over the
        // link cell, the arrow elsewhere.
        QCOMPARE(table->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(table->viewport(), f.CellCentre(0, COLUMN_TYPE));
        QCOMPARE(table->viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void contextMenuSendsTheMainWindowsCommands()
    {
        Fixture f;
        QAction search(QStringLiteral("search"));
        QAction edit(QStringLiteral("edit"));
        QSignalSpy searched(&search, &QAction::triggered);
        QSignalSpy edited(&edit, &QAction::triggered);
        // The context menu's entries trigger the actions handed in here, which the spies count.
        f.form.SetCommands(&search, &edit);

        f.form.ShowContextMenu(QPoint(10, 10));
        QMenu* menu = f.form.ContextMenu();
        QVERIFY(menu->isVisible());
        const QList<QAction*> items = menu->actions();
        // The menu holds exactly two entries, in this order.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->text(), QStringLiteral("Genopfrisk"));
        QCOMPARE(items.at(1)->text(), QStringLiteral("Ret i parametre"));
        items.at(0)->trigger();
        items.at(1)->trigger();
        QCOMPARE(searched.count(), 1);
        QCOMPARE(edited.count(), 1);
        menu->hide();

        // A point outside the list opens no menu.
        f.form.ShowContextMenu(QPoint(-5, 10)); // outside the list
        QVERIFY(!menu->isVisible());
    }

    void everyControlIsReachableAndNamed()
    {
        Fixture f;
        QuarnelForm& form = f.form;
        const QList<QWidget*> expected{form.PcNameField(),
                                       form.AdapterChoice(),
                                       form.IpField(),
                                       form.NetmaskField(),
                                       form.GatewayField(),
                                       form.DomainField(),
                                       static_cast<QWidget*>(form.ShowGatewaysBox()),
                                       static_cast<QWidget*>(form.ShowPt44IpBox()),
                                       static_cast<QWidget*>(form.AdapterOfferButton()), // when shown
                                       static_cast<QWidget*>(form.Table())};
        // Walks the focus chain from the first control, keeping only widgets inside the form that
        // take Tab focus, until as many are gathered as expected; the order must match exactly.
        QList<QWidget*> chain{expected.first()};
        for (QWidget* next = expected.first()->nextInFocusChain(); chain.size() < expected.size();
             next = next->nextInFocusChain()) {
            if (next->focusPolicy() & Qt::TabFocus && form.isAncestorOf(next)) {
                chain.append(next);
            }
        }
        QCOMPARE(chain, expected);
        for (QWidget* control : expected) {
            // A control may be named by its accessible name, or, for a button or check box, by its
            // own text.
            const auto* box = qobject_cast<QAbstractButton*>(control);
            QVERIFY2(!control->accessibleName().isEmpty() || (box != nullptr && !box->text().isEmpty()),
                     control->metaObject()->className());
        }
        // Each field is named by the label beside it. The adapter offer's sentence is no field's
        // label: its button says what it does.
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (label == form.AdapterOfferText()) {
                continue;
            }
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
            // A label's text is its buddy's accessible name followed by a colon.
            QCOMPARE(label->buddy()->accessibleName() + QLatin1Char(':'), label->text());
        }
    }

    void groupTitleAndStampFromV1Replies()
    {
        Fixture f;
        QCOMPARE(f.form.GatewaysGroup()->title(), QStringLiteral("Gateways"));
        // The title given is shown as it is while the list is empty.
        f.list().SetGroupTitle(QStringLiteral("Gateways  (opdateret 2024-03-05  14:07:09)"));
        QCOMPARE(f.form.GatewaysGroup()->title(),
                 QStringLiteral("Gateways  (opdateret 2024-03-05  14:07:09)"));

        // The rows listed are counted, so a user can tell that all of a large site arrived; what
        // went wrong with the reception follows.
        for (uint8_t n = 1; n <= 3; ++n) {
            f.Add(V1Record(n));
        }
        f.Add(V2Record(4, 4)); // a PT44-IP unit, not listed
        f.list().RebuildList();
        // Only listed rows are counted: three gateways, not the hidden PT44-IP unit.
        QCOMPARE(f.form.GatewaysGroup()->title(),
                 QStringLiteral("Gateways  (opdateret 2024-03-05  14:07:09)  -  3 på listen"));
        f.list().SetReceiveNotice(QStringLiteral("12 svar gik tabt"));
        QCOMPARE(f.form.GatewaysGroup()->title(),
                 QStringLiteral("Gateways  (opdateret 2024-03-05  14:07:09)  -  3 på listen  -  12 svar gik tabt"));
        // After a new search and an empty notice, neither the count nor the notice is left in the
        // title.
        f.view.StartSearch();
        f.list().SetReceiveNotice({});
        QCOMPARE(f.form.GatewaysGroup()->title(), QStringLiteral("Gateways  (opdateret 2024-03-05  14:07:09)"));
    }
};

// Creates the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestGatewayList)
#include "TestGatewayList.moc"
