#include "discovery/ui/GatewayList.h"

#include "device/GatewayRecord.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayConflicts.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/GatewayListModel.h"

#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>

namespace quarnel {

namespace {

constexpr qsizetype WIDTH_CACHE_LIMIT = 50000;

} // namespace

GatewayList::GatewayList(CQuarnelView& view, CListCtrlEx* table, QCheckBox* showGateways,
                         QCheckBox* showPt44Ip, QGroupBox* group, QObject* parent)
    : QObject(parent), m_view(view), m_table(table), m_showGateways(showGateways), m_showPt44Ip(showPt44Ip),
      m_group(group), m_model(new GatewayListModel(this))
{
    m_table->setModel(m_model);
    m_table->AddLinkColumn(COLUMN_IP);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setIconSize(QSize(16, 16));
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(8);
    const QFontMetrics headerMetrics(header->font());
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        header->resizeSection(column, headerMetrics.horizontalAdvance(GatewayColumnHeader(column)) +
                                          HeaderRoom(*header));
    }
    connect(header, &QHeaderView::sectionClicked, this, &GatewayList::SortByColumn);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GatewayList::OnSelectionChanged);

    m_showGateways->setChecked(m_showingGateways);
    m_showPt44Ip->setChecked(m_showingPt44Ip);
    m_baseTitle = m_group ? m_group->title() : QString();
    connect(m_showGateways, &QCheckBox::toggled, this, &GatewayList::RebuildList);
    connect(m_showPt44Ip, &QCheckBox::toggled, this, &GatewayList::RebuildList);

    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &GatewayList::RebuildList);
}

void GatewayList::ClearRows()
{
    m_nextSlice.stop();
    m_adaptersTexts.clear(); // the adapters may have been read again
    if (m_table) {
        m_model->Clear();
        ShowTitle();
    }
}

bool GatewayList::IsShown(const GatewayRecord& record) const
{
    return record.IsPT44Ip() ? m_showingPt44Ip : m_showingGateways;
}

GatewayRow GatewayList::MakeRow(GatewayKey key, const GatewayRecord& record, const QFontMetrics& metrics,
                                const GatewayRow* previous)
{
    GatewayRow row = GatewayRow::FromRecord(key, record, m_view.DeviceRevision(key), previous);
    row.adapters = AdaptersText(m_view.AnsweredOn(key));
    for (size_t column = 0; column < row.widths.size(); ++column) {
        // A text shared with the row before has its width already.
        row.widths[column] = previous != nullptr && row.texts[column].isSharedWith(previous->texts[column])
                                 ? previous->widths[column]
                                 : TextWidth(metrics, row.texts[column]) + EXTRA_WIDTH[column];
    }
    return row;
}

const QString& GatewayList::AdaptersText(const std::vector<int>& adapters)
{
    // Few distinct sets of adapters exist; each text is made once and shared by its rows.
    auto found = m_adaptersTexts.find(adapters);
    if (found == m_adaptersTexts.end()) {
        QStringList names;
        for (const int number : adapters) {
            if (const auto adapter = m_view.Adapters().find(number); adapter != m_view.Adapters().end()) {
                names.append(QString::fromStdString(adapter->second.info.description));
            }
        }
        found = m_adaptersTexts.emplace(adapters, names.join(QStringLiteral(", "))).first;
    }
    return found->second;
}

void GatewayList::RebuildList()
{
    // A slice still to come is not needed: what it would have made is looked for again here.
    m_nextSlice.stop();
    if (!m_table || !m_showGateways || !m_showPt44Ip) {
        return;
    }
    if (m_widthCache.size() > WIDTH_CACHE_LIMIT) {
        m_widthCache.clear();
    }
    const QFontMetrics metrics(m_table->font());
    const bool newFont = PrepareAdvances(m_table->font());
    const bool newFilters =
        m_showGateways->isChecked() != m_showingGateways || m_showPt44Ip->isChecked() != m_showingPt44Ip;
    if (newFont || newFilters) {
        // Every row is made again, for the new filters or the new font's widths: the list is
        // emptied, and the rows come back as new ones.
        m_showingGateways = m_showGateways->isChecked();
        m_showingPt44Ip = m_showPt44Ip->isChecked();
        m_model->Clear();
    }
    std::optional<std::vector<RowToMake>> found = RowsToMake();
    if (!found) {
        // A row whose gateway is no longer in the table: only a new search does that, and it
        // empties the list first; start afresh rather than trust the rows.
        m_model->Clear();
        found = RowsToMake();
    }
    // Rows beyond one slice are left for the next turn of the event loop. The revisions tell
    // which rows are still to make, so a refresh or a reset in between neither repeats nor loses
    // any.
    if (found->size() > ROWS_PER_SLICE) {
        found->resize(ROWS_PER_SLICE);
        m_nextSlice.start();
    }
    // Each list of rows is allocated once, at its size.
    std::vector<GatewayRow> added;
    std::vector<GatewayRow> changed;
    const auto changedCount = static_cast<size_t>(
        std::count_if(found->begin(), found->end(), [](const RowToMake& f) { return f.row.has_value(); }));
    changed.reserve(changedCount);
    added.reserve(found->size() - changedCount);
    for (const RowToMake& f : *found) {
        if (f.row) {
            changed.push_back(MakeRow(f.key, *f.record, metrics, &m_model->Row(*f.row)));
        } else {
            added.push_back(MakeRow(f.key, *f.record, metrics));
        }
    }
    m_model->Update(std::move(added), std::move(changed));
    UpdateConflicts();
    WidenColumns();
    SelectRememberedRow();
    ShowTitle();
}

std::optional<std::vector<GatewayList::RowToMake>> GatewayList::RowsToMake() const
{
    // Gateways without a row get one; rows whose gateway answered again are made again.
    std::vector<RowToMake> found;
    int matched = 0;
    // The list is the chosen adapter's; usually that is every gateway, and nothing is looked up.
    const bool everyAdapter = m_view.ChosenAdapterHasAll();
    for (const auto& [key, record] : m_view.Devices()) {
        if (!IsShown(*record) || (!everyAdapter && !m_view.IsOnChosenAdapter(key))) {
            continue;
        }
        const std::optional<int> row = m_model->RowOfKey(key);
        if (!row) {
            found.push_back({key, record.get(), std::nullopt});
            continue;
        }
        ++matched;
        if (m_model->Row(*row).revision != m_view.DeviceRevision(key)) {
            found.push_back({key, record.get(), row});
        }
    }
    if (matched != m_model->rowCount()) {
        return std::nullopt;
    }
    return found;
}

void GatewayList::UpdateConflicts()
{
    // The flags depend on every stored record, shown or not, and on the chosen adapter. At tens of
    // thousands of gateways working them out costs a good part of a refresh, so that is done only
    // when one of these changed.
    const std::optional<PcNetwork> pc = PcNetworkOf(m_view.ShownAdapter());
    const ConflictInputs inputs{m_view.LastDeviceRevision(), m_view.Devices().size(),
                                pc ? pc->address : 0, pc ? pc->netmask : 0, m_view.ChosenAdapterIndex()};
    if (inputs == m_conflictInputs) {
        return;
    }
    m_conflictInputs = inputs;
    std::function<bool(GatewayKey)> onAdapter;
    if (!m_view.ChosenAdapterHasAll()) {
        onAdapter = [this](GatewayKey key) { return m_view.IsOnChosenAdapter(key); };
    }
    GatewayConflicts conflicts = FindGatewayConflicts(m_view.Devices(), pc, onAdapter);
    for (const GatewayKey key : m_view.DisagreeingKeys()) {
        conflicts[key].disagreeingAdapters = m_view.DisagreeingAdapterNames(key);
    }
    m_model->SetConflicts(std::move(conflicts));
}

void GatewayList::WidenColumns()
{
    // Every column fits the widest text of the rows shown, up to a share of the view, and never
    // shrinks. The user may have narrowed a column by hand since the last refresh, so all rows
    // count, not only new ones.
    QHeaderView* header = m_table->horizontalHeader();
    std::array<int, GATEWAY_COLUMN_COUNT> widths{};
    const int cap = AutomaticWidthCap();
    for (const GatewayRow& row : m_model->Rows()) {
        for (size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], std::min(cap, row.widths[column]));
        }
    }
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        const int wanted = widths[static_cast<size_t>(column)];
        if (wanted > header->sectionSize(column)) {
            header->resizeSection(column, wanted);
        }
    }
}

void GatewayList::SelectRememberedRow()
{
    const std::optional<int> row = m_model->RowOfMac(m_view.SelectedMacText());
    if (!row) {
        return;
    }
    QItemSelectionModel* selection = m_table->selectionModel();
    if (selection->isRowSelected(*row) && selection->currentIndex().row() == *row) {
        return;
    }
    // Making a row current scrolls it into view; a user reading another part of the list while
    // replies arrive must not be thrown back to it.
    const int column = std::max(0, selection->currentIndex().column());
    const bool autoScroll = m_table->hasAutoScroll();
    m_table->setAutoScroll(false);
    selection->setCurrentIndex(m_model->index(*row, column),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->setAutoScroll(autoScroll);
}

void GatewayList::ShowTitle()
{
    if (!m_group) {
        return;
    }
    QString title = m_baseTitle;
    if (const int rows = m_model->rowCount(); rows > 0) {
        title += QStringLiteral("  -  %1 på listen").arg(rows);
    }
    if (!m_notice.isEmpty()) {
        title += QStringLiteral("  -  ") + m_notice;
    }
    if (m_group->title() != title) {
        m_group->setTitle(title);
    }
}

std::optional<int> GatewayList::SelectedOrOnlyRow() const
{
    if (!m_table) {
        return std::nullopt;
    }
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        return selected.first().row();
    }
    if (m_model->rowCount() == 1) {
        return 0;
    }
    return std::nullopt;
}

std::optional<GatewayKey> GatewayList::SelectedKey() const
{
    if (const std::optional<int> row = SelectedOrOnlyRow()) {
        return m_model->Row(*row).key;
    }
    return std::nullopt;
}

void GatewayList::SetGroupTitle(const QString& title)
{
    m_baseTitle = title;
    ShowTitle();
}

void GatewayList::SetReceiveNotice(const QString& notice)
{
    m_notice = notice;
    ShowTitle();
}

void GatewayList::SetRowsCurrent(bool current)
{
    // A disabled table greys its rows in every style; there is nothing to act on while they are
    // not current anyway.
    m_table->setEnabled(current);
}

void GatewayList::SortByColumn(int column)
{
    if (column < 0 || column >= GATEWAY_COLUMN_COUNT) {
        return;
    }
    const int direction = column == m_model->SortColumn() ? -m_model->SortDirection() : 1;
    m_model->SortRows(column, direction);
}

void GatewayList::OnSelectionChanged()
{
    // Only a row that becomes selected counts; losing the selection keeps the remembered MAC.
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        m_view.SetSelectedMacText(m_model->Row(selected.first().row()).texts[COLUMN_MAC]);
    }
}

int GatewayList::HeaderRoom(const QHeaderView& header)
{
    // The header's own margins around the text and the sort arrow, as the style draws them: a
    // column as narrow as its header still shows the whole header when it is the sorted one.
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return SORT_ARROW_WIDTH + 4 * margin;
}

int GatewayList::AutomaticWidthCap() const
{
    // One long description must not push type, MAC and IP address out of sight for the rest of
    // the session; the tooltip shows what the column cuts. Before the window is laid out the
    // viewport is small, so the cap never goes below room for a typical description.
    const int share = m_table->viewport()->width() * WIDTH_CAP_PERCENT / 100;
    return std::max(share, m_table->fontMetrics().averageCharWidth() * WIDTH_CAP_MIN_CHARACTERS);
}

bool GatewayList::PrepareAdvances(const QFont& font)
{
    const QString key = font.key();
    if (key == m_advanceFont) {
        return false;
    }
    m_advanceFont = key;
    m_widthCache.clear();
    const QFontMetricsF metrics(font);
    for (size_t ch = 0; ch < m_latinAdvance.size(); ++ch) {
        m_latinAdvance[ch] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch)));
    }
    return true;
}

int GatewayList::TextWidth(const QFontMetrics& metrics, const QString& text)
{
    // Texts in Latin-1 (nearly all of them) are measured by their characters' advances; that
    // leaves out kerning, which moves a width by a pixel or two, well within a column's extra
    // width. Other texts are shaped, once per distinct text.
    qreal width = 0;
    for (const QChar ch : text) {
        if (ch.unicode() >= m_latinAdvance.size()) {
            const auto cached = m_widthCache.constFind(text);
            if (cached != m_widthCache.constEnd()) {
                return *cached;
            }
            const int shaped = metrics.horizontalAdvance(text);
            m_widthCache.insert(text, shaped);
            return shaped;
        }
        width += m_latinAdvance[ch.unicode()];
    }
    return static_cast<int>(std::ceil(width));
}

} // namespace quarnel
