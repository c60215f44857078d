#include "discovery/ui/GatewayList.h"

#include "device/ComServerVer1.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayConflicts.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/GatewayListModel.h"

#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>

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
                                          HEADER_EXTRA_WIDTH);
    }
    connect(header, &QHeaderView::sectionClicked, this, &GatewayList::SortByColumn);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GatewayList::OnSelectionChanged);

    m_showGateways->setChecked(true);
    m_showPt44Ip->setChecked(false);
    connect(m_showGateways, &QCheckBox::toggled, this, &GatewayList::RebuildList);
    connect(m_showPt44Ip, &QCheckBox::toggled, this, &GatewayList::RebuildList);
}

void GatewayList::ClearRows()
{
    if (m_table) {
        m_model->Clear();
    }
}

void GatewayList::RebuildList()
{
    if (!m_table || !m_showGateways || !m_showPt44Ip) {
        return;
    }
    const bool showGateways = m_showGateways->isChecked();
    const bool showPt44Ip = m_showPt44Ip->isChecked();

    // Rows go in at the top in key order, so before sorting the list runs from the highest key.
    const DeviceTable& devices = m_view.Devices();
    std::vector<GatewayRow> rows;
    rows.reserve(devices.size());
    for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
        const ComServerVer1& record = *it->second;
        if (!(record.IsPT44Ip() ? showPt44Ip : showGateways)) {
            continue;
        }
        rows.push_back(GatewayRow::FromRecord(it->first, record));
    }

    // Columns widen to fit their longest text, up to a share of the view, and never shrink.
    QHeaderView* header = m_table->horizontalHeader();
    std::array<int, GATEWAY_COLUMN_COUNT> widths{};
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        widths[static_cast<size_t>(column)] = header->sectionSize(column);
    }
    if (m_widthCache.size() > WIDTH_CACHE_LIMIT) {
        m_widthCache.clear();
    }
    const QFontMetrics metrics(m_table->font());
    PrepareAdvances(m_table->font());
    const int cap = AutomaticWidthCap();
    for (const GatewayRow& row : rows) {
        for (size_t column = 0; column < widths.size(); ++column) {
            const int wanted = std::min(cap, TextWidth(metrics, row.texts[column]) + EXTRA_WIDTH[column]);
            widths[column] = std::max(widths[column], wanted);
        }
    }
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        if (widths[static_cast<size_t>(column)] != header->sectionSize(column)) {
            header->resizeSection(column, widths[static_cast<size_t>(column)]);
        }
    }

    GatewayListModel::SortVector(rows, m_model->SortColumn(), m_model->SortDirection());

    const int currentColumn = std::max(0, m_table->currentIndex().column());
    m_model->SetConflicts(FindGatewayConflicts(devices, PcNetworkOf(m_view.ShownAdapter())));
    m_model->SetRows(std::move(rows));
    if (const std::optional<int> row = m_model->RowOfMac(m_view.SelectedMacText())) {
        m_table->selectionModel()->setCurrentIndex(m_model->index(*row, currentColumn),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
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

std::optional<uint32_t> GatewayList::SelectedKey() const
{
    if (const std::optional<int> row = SelectedOrOnlyRow()) {
        return m_model->Row(*row).key;
    }
    return std::nullopt;
}

void GatewayList::SetGroupTitle(const QString& title)
{
    if (m_group) {
        m_group->setTitle(title);
    }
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

int GatewayList::AutomaticWidthCap() const
{
    // One long description must not push type, MAC and IP address out of sight for the rest of
    // the session; the tooltip shows what the column cuts. Before the window is laid out the
    // viewport is small, so the cap never goes below room for a typical description.
    const int share = m_table->viewport()->width() * WIDTH_CAP_PERCENT / 100;
    return std::max(share, m_table->fontMetrics().averageCharWidth() * WIDTH_CAP_MIN_CHARACTERS);
}

void GatewayList::PrepareAdvances(const QFont& font)
{
    const QString key = font.key();
    if (key == m_advanceFont) {
        return;
    }
    m_advanceFont = key;
    m_widthCache.clear();
    const QFontMetricsF metrics(font);
    for (size_t ch = 0; ch < m_latinAdvance.size(); ++ch) {
        m_latinAdvance[ch] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch)));
    }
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
