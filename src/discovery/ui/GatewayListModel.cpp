#include "discovery/ui/GatewayListModel.h"

#include "discovery/ui/QuarnelIcons.h"

#include <algorithm>

namespace quarnel {

namespace {

// Tooltips take any text that looks like markup for rich text, and rich text loads the images it
// names; a gateway's description is anyone's text. Escaped and wrapped, it always shows as typed.
QString PlainToolTip(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

GatewayListModel::GatewayListModel(QObject* parent)
    : QAbstractTableModel(parent), m_ascending(SortAscendingIcon()), m_descending(SortDescendingIcon())
{}

const QIcon& GatewayListModel::LinkIcon()
{
    static const QIcon icon = GlobeIcon();
    return icon;
}

const QIcon& GatewayListModel::ConflictLinkIcon()
{
    static const QIcon icon = GlobeWarningIcon();
    return icon;
}

int GatewayListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GatewayListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GATEWAY_COLUMN_COUNT;
}

QVariant GatewayListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= GATEWAY_COLUMN_COUNT) {
        return {};
    }
    const GatewayRow& row = Row(index.row());
    const QString& text = row.texts[static_cast<size_t>(index.column())];
    const auto conflict = [&]() -> const GatewayConflict* {
        const auto found = m_conflicts.find(row.key);
        return found != m_conflicts.end() ? &found->second : nullptr;
    };
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ToolTipRole:
        // The link column says where a click leads, and what stands in the way; the others repeat
        // a text a narrow column cuts.
        if (index.column() == COLUMN_IP) {
            QString tip = QStringLiteral("http://%1").arg(text);
            if (const GatewayConflict* found = conflict()) {
                tip += QLatin1Char('\n') + GatewayConflictText(*found);
            }
            return PlainToolTip(tip);
        }
        return PlainToolTip(text);
    case Qt::DecorationRole:
        if (index.column() != COLUMN_IP) {
            return {};
        }
        return conflict() != nullptr ? ConflictLinkIcon() : LinkIcon();
    case KEY_ROLE:
        return row.key;
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GatewayListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return GatewayColumnHeader(section);
    case Qt::DecorationRole:
        if (section == m_sortColumn) {
            return m_sortDirection > 0 ? m_ascending : m_descending;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

void GatewayListModel::SetRows(std::vector<GatewayRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void GatewayListModel::SetConflicts(GatewayConflicts conflicts)
{
    m_conflicts = std::move(conflicts);
    if (!m_rows.empty()) {
        emit dataChanged(index(0, COLUMN_IP), index(rowCount() - 1, COLUMN_IP),
                         {Qt::DecorationRole, Qt::ToolTipRole});
    }
}

void GatewayListModel::Clear()
{
    SetRows({});
}

void GatewayListModel::SortVector(std::vector<GatewayRow>& rows, int column, int direction)
{
    if (column < 0) {
        return;
    }
    if (direction >= 0) {
        std::stable_sort(rows.begin(), rows.end(), [column](const GatewayRow& a, const GatewayRow& b) {
            return CompareRows(a, b, column) < 0;
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [column](const GatewayRow& a, const GatewayRow& b) {
            return CompareRows(a, b, column) > 0;
        });
    }
}

void GatewayListModel::SortRows(int column, int direction)
{
    SetSortIndicator(column, direction);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<uint32_t> keysBefore;
    keysBefore.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before) {
        keysBefore.push_back(Row(index.row()).key);
    }
    SortVector(m_rows, column, direction);
    if (!before.isEmpty()) {
        // Keys are unique within the list, so a key finds its row again.
        std::vector<std::pair<uint32_t, int>> where;
        where.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            where.emplace_back(m_rows[i].key, static_cast<int>(i));
        }
        std::sort(where.begin(), where.end());
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const auto found = std::lower_bound(where.begin(), where.end(),
                                                std::make_pair(keysBefore[static_cast<size_t>(i)], 0));
            after.push_back(index(found->second, before[i].column()));
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GatewayListModel::SetSortIndicator(int column, int direction)
{
    const int previous = m_sortColumn;
    m_sortColumn = column;
    m_sortDirection = direction >= 0 ? 1 : -1;
    if (previous >= 0 && previous != column) {
        emit headerDataChanged(Qt::Horizontal, previous, previous);
    }
    if (column >= 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

std::optional<int> GatewayListModel::RowOfMac(const QString& macText) const
{
    if (macText.isEmpty()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].texts[COLUMN_MAC] == macText) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

} // namespace quarnel
