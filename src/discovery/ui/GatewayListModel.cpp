/*
 * Table model of the gateway list: keeps GatewayRow values sorted by the chosen column, with a
 * key-to-row index, the conflict flags and the sort state. Update merges a refresh's new and
 * changed rows: new ones are appended, then MoveIntoPlace merges every row that must move into the
 * rows that stay, while persistent indexes follow their keys. SetRows replaces everything under a
 * model reset, and SortRows re-sorts through the same merge with every row moving. data answers
 * with cell texts, tooltips that name the answering adapters, and link icons on the IP column that
 * show a conflict.
 */
#include "discovery/ui/GatewayListModel.h"

#include "discovery/ui/QuarnelIcons.h"

#include <algorithm>
#include <iterator>

namespace quarnel {

namespace {

// Tooltips take any text that looks like markup for rich text, and rich text loads the images it
// names; a gateway's description is anyone's text. Escaped and wrapped, it always shows as typed.
QString PlainToolTip(const QString& text)
{
    // The pre-wrap style keeps the text's line breaks and runs of spaces, such as the adapters
    // line WithAdapters adds.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

QString WithAdapters(const QString& text, const GatewayRow& row)
{
    // An empty adapters text adds nothing; otherwise the adapter names follow on a line of their
    // own.
    return row.adapters.isEmpty() ? text : text + QStringLiteral("\nSvarede på: ") + row.adapters;
}

} // namespace

GatewayListModel::GatewayListModel(QObject* parent)
    : QAbstractTableModel(parent), m_ascending(SortAscendingIcon()), m_descending(SortDescendingIcon())
{}

const QIcon& GatewayListModel::LinkIcon()
{
    // A function-local static, built on first use and shared by every model afterwards.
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
    // A flat table: any valid parent, meaning a child level, has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GatewayListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GATEWAY_COLUMN_COUNT;
}

QVariant GatewayListModel::data(const QModelIndex& index, int role) const
{
    // An index outside the rows or columns gets an empty QVariant rather than a read past m_rows.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= GATEWAY_COLUMN_COUNT) {
        return {};
    }
    const GatewayRow& row = Row(index.row());
    const QString& text = row.texts[static_cast<size_t>(index.column())];
    // The conflict is looked up only by the roles that use it, so display text costs no lookup.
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
        // Every cell says which adapter the gateway answered on.
        if (index.column() == COLUMN_IP) {
            QString tip = QStringLiteral("http://%1").arg(text);
            if (const GatewayConflict* found = conflict()) {
                tip += QLatin1Char('\n') + GatewayConflictText(*found);
            }
            return PlainToolTip(WithAdapters(tip, row));
        }
        return PlainToolTip(WithAdapters(text, row));
    case Qt::DecorationRole:
        if (index.column() != COLUMN_IP) {
            return {};
        }
        return conflict() != nullptr ? ConflictLinkIcon() : LinkIcon();
    case KEY_ROLE:
        return QVariant::fromValue(static_cast<qulonglong>(row.key));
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
    // Unlike Update, the whole list is sorted here and the key index is rebuilt from nothing,
    // since keys of the old rows may be gone.
    std::sort(m_rows.begin(), m_rows.end(), [this](const GatewayRow& a, const GatewayRow& b) { return Before(a, b); });
    m_rowOfKey.clear();
    m_rowOfKey.reserve(m_rows.size());
    IndexKeys();
    endResetModel();
}

void GatewayListModel::SetConflicts(GatewayConflicts conflicts)
{
    m_conflicts = std::move(conflicts);
    if (!m_rows.empty()) {
        // Conflicts show only on the IP column, as its icon and tooltip, so only that column is
        // announced; an empty list has no range to announce.
        emit dataChanged(index(0, COLUMN_IP), index(rowCount() - 1, COLUMN_IP),
                         {Qt::DecorationRole, Qt::ToolTipRole});
    }
}

void GatewayListModel::Clear()
{
    SetRows({});
}

bool GatewayListModel::Before(const GatewayRow& a, const GatewayRow& b) const
{
    const int order = CompareRows(a, b, m_sortColumn);
    if (order != 0) {
        // For example, order -1 with direction 1 puts a first, and with direction -1 puts b first.
        // Equal cells fall back to the larger key first, so the order is total and repeats from
        // one refresh to the next.
        return (order < 0) == (m_sortDirection > 0);
    }
    return a.key > b.key;
}

void GatewayListModel::Update(std::vector<GatewayRow> added, std::vector<GatewayRow> changed)
{
    std::vector<int> changedRows;
    std::vector<GatewayKey> changedKeys;
    changedRows.reserve(changed.size());
    changedKeys.reserve(changed.size());
    for (GatewayRow& row : changed) {
        // A changed row whose key has no row any more is treated as a new one.
        if (const std::optional<int> at = RowOfKey(row.key)) {
            changedKeys.push_back(row.key);
            m_rows[static_cast<size_t>(*at)] = std::move(row);
            changedRows.push_back(*at);
        } else {
            added.push_back(std::move(row));
        }
    }
    // The rows are in order when every changed row is in order with its neighbours.
    const auto inOrderAt = [this](int at) {
        const auto i = static_cast<size_t>(at);
        return (i == 0 || !Before(m_rows[i], m_rows[i - 1])) &&
               (i + 1 == m_rows.size() || !Before(m_rows[i + 1], m_rows[i]));
    };
    // All replacements are made before checking, so neighbours are compared as they now are. If a
    // single changed row sits out of order, every changed row becomes a mover.
    const bool inOrder = std::all_of(changedRows.begin(), changedRows.end(), inOrderAt);

    // Sized for the rows as they will be once the new ones are appended.
    std::vector<bool> moving(m_rows.size() + added.size(), false);
    if (!inOrder) {
        for (const int at : changedRows) {
            moving[static_cast<size_t>(at)] = true;
        }
    }
    if (!added.empty()) {
        // In at the end, then moved into place with the rest: one insertion and at most one
        // layout change per refresh, however the new rows scatter through the list.
        const size_t first = m_rows.size();
        beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + added.size() - 1));
        std::move(added.begin(), added.end(), std::back_inserter(m_rows));
        IndexKeys(first);
        endInsertRows();
        // Every appended row is a mover, since it belongs somewhere in the sorted list.
        std::fill(moving.begin() + static_cast<std::ptrdiff_t>(first), moving.end(), true);
    }
    if (!inOrder || !added.empty()) {
        MoveIntoPlace(moving);
    }
    if (!changedKeys.empty()) {
        int top = rowCount();
        int bottom = -1;
        for (const GatewayKey key : changedKeys) {
            // Row numbers are read after MoveIntoPlace, so they are final; changed rows at 3 and
            // 40 give one dataChanged over rows 3 to 40, all columns.
            const int at = m_rowOfKey.at(key);
            top = std::min(top, at);
            bottom = std::max(bottom, at);
        }
        emit dataChanged(index(top, 0), index(bottom, GATEWAY_COLUMN_COUNT - 1));
    }
}

void GatewayListModel::MoveIntoPlace(const std::vector<bool>& moving)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are remembered by their rows' keys, since the row numbers are about to
    // change.
    const QModelIndexList before = persistentIndexList();
    std::vector<GatewayKey> keysBefore;
    keysBefore.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& at : before) {
        keysBefore.push_back(Row(at.row()).key);
    }

    // In place, without a second list of rows: a long list is moved, not copied or reallocated.
    // The rows that stay close up in order; the movers, sorted, are then merged in from the back.
    std::vector<GatewayRow> movers;
    movers.reserve(static_cast<size_t>(std::count(moving.begin(), moving.end(), true)));
    size_t kept = 0;
    // The rows that stay close up towards the front and keep their relative order, which is
    // already sorted.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (moving[i]) {
            movers.push_back(std::move(m_rows[i]));
        } else {
            if (kept != i) {
                m_rows[kept] = std::move(m_rows[i]);
            }
            ++kept;
        }
    }
    const auto before_ = [this](const GatewayRow& a, const GatewayRow& b) { return Before(a, b); };
    std::sort(movers.begin(), movers.end(), before_);
    // A merge from the back: the later of the last mover and the last kept row goes to the end.
    // With kept A,C and movers B,D, D goes to 3, C to 2 and B to 1, and A is already at 0. The
    // write position never passes an unread kept row, and once the movers run out the rest of the
    // kept rows are already in place.
    size_t out = m_rows.size();
    size_t fromKept = kept;
    size_t fromMovers = movers.size();
    while (fromMovers > 0) {
        if (fromKept > 0 && Before(movers[fromMovers - 1], m_rows[fromKept - 1])) {
            m_rows[--out] = std::move(m_rows[--fromKept]);
        } else {
            m_rows[--out] = std::move(movers[--fromMovers]);
        }
    }
    IndexKeys();

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Each persistent index points to its key's new row, in the same column.
        after.push_back(index(m_rowOfKey.at(keysBefore[static_cast<size_t>(i)]), before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GatewayListModel::SortRows(int column, int direction)
{
    SetSortIndicator(column, direction);
    // With every row a mover, nothing is kept and the movers, sorted, become the whole list.
    MoveIntoPlace(std::vector<bool>(m_rows.size(), true));
}

void GatewayListModel::IndexKeys(size_t from)
{
    // Keys already known keep their entries: only the row numbers change.
    for (size_t i = from; i < m_rows.size(); ++i) {
        // Starting at `from` after an append indexes only the new rows; entries of existing keys
        // are overwritten.
        m_rowOfKey[m_rows[i].key] = static_cast<int>(i);
    }
}

std::optional<int> GatewayListModel::RowOfKey(GatewayKey key) const
{
    const auto found = m_rowOfKey.find(key);
    if (found == m_rowOfKey.end()) {
        return std::nullopt;
    }
    return found->second;
}

void GatewayListModel::SetSortIndicator(int column, int direction)
{
    const int previous = m_sortColumn;
    m_sortColumn = column;
    // Any negative direction means descending; zero and positive mean ascending.
    m_sortDirection = direction >= 0 ? 1 : -1;
    // Both the old and the new sort sections are repainted, so the arrow leaves the old column.
    if (previous >= 0 && previous != column) {
        emit headerDataChanged(Qt::Horizontal, previous, previous);
    }
    if (column >= 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

std::optional<int> GatewayListModel::RowOfMac(const QString& macText) const
{
    // An empty MAC text matches no row, even a row whose MAC cell is empty.
    if (macText.isEmpty()) {
        return std::nullopt;
    }
    // A linear scan; the first row with that text is the one returned.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].texts[COLUMN_MAC] == macText) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

} // namespace quarnel
