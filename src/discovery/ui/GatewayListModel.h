#pragma once

#include "discovery/core/GatewayConflicts.h"
#include "discovery/ui/GatewayRow.h"

#include <optional>
#include <QAbstractTableModel>
#include <QIcon>
#include <vector>

namespace quarnel {

// The rows of the gateway list. It never edits itself: the list hands it a complete new set of
// rows on every rebuild, and sorts them in place on request.
class GatewayListModel final : public QAbstractTableModel
{
public:
    static constexpr int KEY_ROLE = Qt::UserRole + 1;

    explicit GatewayListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetRows(std::vector<GatewayRow> rows);
    void Clear();
    const std::vector<GatewayRow>& Rows() const { return m_rows; }
    const GatewayRow& Row(int row) const { return m_rows[static_cast<size_t>(row)]; }

    // Reorders the rows by `column`, direction +1 ascending or -1 descending, and shows the
    // arrow in that column's header. The order of rows that compare equal is kept.
    // Persistent indexes follow their rows.
    void SortRows(int column, int direction);
    // Sorts the rows as given without announcing a layout change (used while rebuilding).
    static void SortVector(std::vector<GatewayRow>& rows, int column, int direction);

    // The header whose arrow shows, and the arrow's direction; column -1: none.
    void SetSortIndicator(int column, int direction);
    int SortColumn() const { return m_sortColumn; }
    int SortDirection() const { return m_sortDirection; }

    // What is wrong with the gateways' addresses, by DeviceKey: the IP address cell of a flagged
    // row shows a warning on its globe and explains the conflict in its tooltip.
    void SetConflicts(GatewayConflicts conflicts);

    // The row showing this MAC text (exact comparison), if any.
    std::optional<int> RowOfMac(const QString& macText) const;

    static const QIcon& LinkIcon();
    static const QIcon& ConflictLinkIcon();

private:
    std::vector<GatewayRow> m_rows;
    GatewayConflicts m_conflicts;
    int m_sortColumn = -1;
    int m_sortDirection = 1;
    QIcon m_ascending;
    QIcon m_descending;
};

} // namespace quarnel
