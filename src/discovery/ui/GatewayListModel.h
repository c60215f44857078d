#pragma once

#include "discovery/core/GatewayConflicts.h"
#include "discovery/ui/GatewayRow.h"

#include <optional>
#include <QAbstractTableModel>
#include <QIcon>
#include <unordered_map>
#include <vector>

namespace quarnel {

// The rows of the gateway list, always in sort order. The list keeps them up to date
// incrementally: rows of new gateways are inserted, rows of gateways that answered again change
// in place, and rows move only when their sort position changes, so views keep their
// selection and scroll position. Only a new search, a change of filters or of the font empties
// the list; its rows then come back as new ones.
//
// Sort order: the sort column's comparison in the sort direction; rows that compare equal by
// key, highest first. That is the order of the original list, which inserted every row at the
// top in key order and then sorted stably, and it keeps equal rows from trading places between
// refreshes.
class GatewayListModel final : public QAbstractTableModel
{
public:
    static constexpr int KEY_ROLE = Qt::UserRole + 1;

    explicit GatewayListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row (a model reset) and sorts them.
    void SetRows(std::vector<GatewayRow> rows);
    void Clear();
    // Inserts `added` (keys not in the list yet) and gives the rows with the keys of `changed`
    // their new values; then every row stands where the sort order puts it. Persistent indexes
    // (selection, current row) follow their rows.
    void Update(std::vector<GatewayRow> added, std::vector<GatewayRow> changed);

    const std::vector<GatewayRow>& Rows() const { return m_rows; }
    const GatewayRow& Row(int row) const { return m_rows[static_cast<size_t>(row)]; }
    std::optional<int> RowOfKey(GatewayKey key) const;
    // The row showing this MAC text (exact comparison), if any.
    std::optional<int> RowOfMac(const QString& macText) const;

    // Reorders the rows by `column`, direction +1 ascending or -1 descending, and shows the
    // arrow in that column's header. Persistent indexes follow their rows.
    void SortRows(int column, int direction);
    // The header whose arrow shows, and the arrow's direction; column -1: none.
    void SetSortIndicator(int column, int direction);
    int SortColumn() const { return m_sortColumn; }
    int SortDirection() const { return m_sortDirection; }
    // Whether row a comes before row b in the current sort order.
    bool Before(const GatewayRow& a, const GatewayRow& b) const;

    // What is wrong with the gateways' addresses, by GatewayKey: the IP address cell of a flagged
    // row shows a warning on its globe and explains the conflict in its tooltip.
    void SetConflicts(GatewayConflicts conflicts);

    static const QIcon& LinkIcon();
    static const QIcon& ConflictLinkIcon();

private:
    // Records the row of every key from row `from` on.
    void IndexKeys(size_t from = 0);
    // Puts the rows flagged in `moving` where they belong among the others, which are in order,
    // inside one layout change.
    void MoveIntoPlace(const std::vector<bool>& moving);

    std::vector<GatewayRow> m_rows;
    std::unordered_map<GatewayKey, int> m_rowOfKey;
    GatewayConflicts m_conflicts;
    int m_sortColumn = -1;
    int m_sortDirection = 1;
    QIcon m_ascending;
    QIcon m_descending;
};

} // namespace quarnel
