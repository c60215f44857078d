#pragma once

#include "discovery/core/GatewayListPort.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/GatewayRow.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

class QHeaderView;

class QFontMetrics;

namespace quarnel {

class GatewayRecord;
class CQuarnelView;
class GatewayListModel;

// The gateway list as the search logic sees it: rows from the view's DeviceTable through the two
// filters, sorted by the chosen column, the selection kept by MAC text, and columns that widen to
// fit their texts (up to a share of the view) but never shrink. The box around it counts the rows and carries what the user
// must know about the reception.
//
// A refresh brings the rows up to date instead of throwing them away: only gateways that are
// new or answered again since the last refresh get their row made, so a refresh costs little
// however long the list is, and the user's scroll position and selection stay put. When very many
// rows are to be made at once (a whole burst of replies before one refresh), they are made a
// slice at a time, each slice in its own turn of the event loop, so the user's typing, scrolling
// and the painting of the list get their turn in between.
class GatewayList final : public QObject, public GatewayListPort
{
public:
    // Widths added to a cell text's width when a column widens to fit it.
    // A cell's own margins and a little air; the IP address column also holds the link's image.
    // Any more and twelve columns of a site's texts no longer fit a 1280-pixel screen.
    static constexpr std::array<int, 12> EXTRA_WIDTH{16, 16, 16, 16, 16, 16, 32, 12, 12, 12, 12, 12};
    // The sort arrow's image in the header.
    static constexpr int SORT_ARROW_WIDTH = 16;
    // Added to a header text's width for the initial column width: the header's margins and
    // the sort arrow, no more, so that twelve columns fit a common screen.
    static int HeaderRoom(const QHeaderView& header);
    // A column widens by itself to at most this share of the view's width, but never below room
    // for this many average characters.
    static constexpr int WIDTH_CAP_PERCENT = 40;
    static constexpr int WIDTH_CAP_MIN_CHARACTERS = 24;
    // Rows made in one turn of the event loop. A new row costs a few microseconds, so a slice
    // and the painting after it stay well under what a user notices even at 20000 gateways.
    static constexpr size_t ROWS_PER_SLICE = 3000;

    GatewayList(CQuarnelView& view, CListCtrlEx* table, QCheckBox* showGateways, QCheckBox* showPt44Ip,
                QGroupBox* group, QObject* parent = nullptr);

    void ClearRows() override;
    void RebuildList() override;
    std::optional<GatewayKey> SelectedKey() const override;
    void SetGroupTitle(const QString& title) override;
    void SetReceiveNotice(const QString& notice) override;
    void SetRowsCurrent(bool current) override;

    // The header click: the same column again flips the direction, another column sorts ascending.
    void SortByColumn(int column);

    // True while rows of the last refresh are still to be made in a later turn of the event loop.
    bool SlicePending() const { return m_nextSlice.isActive(); }

    GatewayListModel& Model() const { return *m_model; }
    CListCtrlEx* Table() const { return m_table; }
    // The selected row, or the only row when none is selected and the list holds exactly one.
    std::optional<int> SelectedOrOnlyRow() const;

private:
    bool IsShown(const GatewayRecord& record) const;
    // `previous`: the gateway's row so far, if any; what did not change is taken from it.
    GatewayRow MakeRow(GatewayKey key, const GatewayRecord& record, const QFontMetrics& metrics,
                       const GatewayRow* previous = nullptr);
    // A gateway whose row is missing or older than its record; `row`: its row so far, if any.
    struct RowToMake
    {
        GatewayKey key = 0;
        const GatewayRecord* record = nullptr;
        std::optional<int> row;
    };
    // In the table's order. None when a row's gateway is no longer in the table.
    std::optional<std::vector<RowToMake>> RowsToMake() const;
    // The tooltip's names of the adapters numbered in `adapters`.
    const QString& AdaptersText(const std::vector<int>& adapters);
    void WidenColumns();
    // Selects the row with the remembered MAC text, without scrolling to it.
    void SelectRememberedRow();
    void ShowTitle();
    // Flags address conflicts (outside the subnet, the same address twice) in the model.
    void UpdateConflicts();
    void OnSelectionChanged();
    int TextWidth(const QFontMetrics& metrics, const QString& text);
    int AutomaticWidthCap() const;
    // False when the font is the one the advances were taken for.
    bool PrepareAdvances(const QFont& font);

    CQuarnelView& m_view;
    QPointer<CListCtrlEx> m_table;
    // What the conflict flags were last worked out from.
    struct ConflictInputs
    {
        uint64_t revision = 0;
        size_t devices = 0;
        uint32_t pcAddress = 0;
        uint32_t pcNetmask = 0;
        int adapter = -1;
        bool operator==(const ConflictInputs&) const = default;
    };
    std::optional<ConflictInputs> m_conflictInputs;
    QPointer<QCheckBox> m_showGateways;
    QPointer<QCheckBox> m_showPt44Ip;
    QPointer<QGroupBox> m_group;
    GatewayListModel* m_model = nullptr;
    // The filters the rows were made for.
    bool m_showingGateways = true;
    bool m_showingPt44Ip = false;
    QString m_baseTitle;
    QString m_notice;
    // Widths of the texts that had to be shaped, and the advances of the Latin-1 characters
    // for the font they were taken for.
    QHash<QString, int> m_widthCache;
    std::map<std::vector<int>, QString> m_adaptersTexts;
    std::array<qreal, 256> m_latinAdvance{};
    QString m_advanceFont;
    // Runs the next slice of a refresh that had more rows to make than one slice takes.
    QTimer m_nextSlice;
};

} // namespace quarnel
