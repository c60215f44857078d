/*
 * Builds the main form's widgets and connects them to CQuarnelView: the read-only PC fields and
 * the adapter combo at the top, the two filter check boxes, and the gateway table with an
 * adapter-offer line above it. The constructor creates every widget before GatewayList and
 * DeviceActions, which receive them, and sets the tab order last. After that the view's signals
 * drive the form. AdapterShown refills the address fields, AdaptersChanged rebuilds the combo, and
 * GatewayCountsChanged refreshes the entry texts and the offer. Combo entries store adapter
 * numbers in their item data, and the view changes the entry in use only while the combo's signals
 * are blocked or disconnected, so only the user's choices reach OnAdapterChanged.
 */
#include "discovery/ui/QuarnelForm.h"

#include "discovery/core/CQuarnelView.h"
#include "discovery/ui/CListCtrlEx.h"
#include "discovery/ui/DeviceActions.h"
#include "discovery/ui/DialogUnits.h"
#include "discovery/ui/GatewayList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace quarnel {

namespace {

// The field is read-only, and its accessible name gives assistive tools a name for it apart from
// the label beside it.
QLineEdit* ReadOnlyField(QWidget* parent, const QString& name)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setAccessibleName(name);
    return field;
}

// The buddy ties the label to its field, so the label refers to that field.
QLabel* LabelFor(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

QuarnelForm::QuarnelForm(CQuarnelView& view, Prompter& prompter, UrlOpener& urlOpener, QWidget* parent)
    : QWidget(parent), m_view(view)
{
    // Every size and margin is given in dialog units of the form's font, so the layout scales with
    // the font.
    const DialogUnits units(font());
    QWidget* pcGroup = BuildPcGroup();

    m_showGateways = new QCheckBox(QStringLiteral("Vis gateways"), this);
    m_showPt44Ip = new QCheckBox(QStringLiteral("Vis PT44-IP der ikke er gateway"), this);

    m_gatewaysGroup = new QGroupBox(QStringLiteral("Gateways"), this);
    m_table = new CListCtrlEx(m_gatewaysGroup);
    m_table->setAccessibleName(QStringLiteral("Gateways"));
    auto* listLayout = new QVBoxLayout(m_gatewaysGroup);
    listLayout->setContentsMargins(units.X(3), units.Y(4), units.X(3), units.Y(3));

    // Shown only when the chosen adapter found nothing and another adapter found gateways.
    m_offerLine = new QWidget(m_gatewaysGroup);
    m_offerText = new QLabel(m_offerLine);
    m_offerText->setTextFormat(Qt::PlainText); // the adapter's description is the system's text
    m_offerButton = new QPushButton(m_offerLine);
    auto* offerLayout = new QHBoxLayout(m_offerLine);
    offerLayout->setContentsMargins(0, 0, 0, 0);
    offerLayout->addWidget(m_offerText);
    offerLayout->addWidget(m_offerButton);
    offerLayout->addStretch(1);
    m_offerButton->setAccessibleName(QStringLiteral("Skift netkort"));
    m_offerLine->hide();
    // The offer line writes m_offeredAdapter in ShowGatewayCounts; -1 means nothing is offered,
    // and a click then does nothing.
    connect(m_offerButton, &QPushButton::clicked, this, [this]() {
        if (m_offeredAdapter >= 0) {
            m_view.SwitchAdapter(m_offeredAdapter);
        }
    });
    listLayout->addWidget(m_offerLine);
    listLayout->addWidget(m_table);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.X(4), units.Y(4), units.X(4), units.Y(4));
    layout->setSpacing(units.Y(4));
    layout->addWidget(pcGroup);
    layout->addSpacing(units.Y(2));
    layout->addWidget(m_showGateways);
    layout->addWidget(m_showPt44Ip);
    layout->addWidget(m_gatewaysGroup, 1);

    // GatewayList and DeviceActions are constructed only here, after the widgets they are given
    // exist, and DeviceActions needs the list.
    m_list = new GatewayList(m_view, m_table, m_showGateways, m_showPt44Ip, m_gatewaysGroup, this);
    m_actions = new DeviceActions(m_view, *m_list, prompter, urlOpener, this);
    m_actions->SetDialogParent(this);
    // The lambda reads the netmask and gateway fields when DeviceActions calls it, so it always
    // gets what the fields show at that moment.
    m_actions->SetPcFieldsReader([this]() { return std::make_pair(m_netmask->text(), m_gateway->text()); });

    m_contextMenu = new QMenu(this);
    QAction* refresh = m_contextMenu->addAction(QStringLiteral("Genopfrisk"));
    QAction* edit = m_contextMenu->addAction(QStringLiteral("Ret i parametre"));
    // The commands stay null until SetCommands is called, so both menu items do nothing until
    // then.
    connect(refresh, &QAction::triggered, this, [this]() {
        if (m_searchCommand) {
            m_searchCommand->trigger();
        }
    });
    connect(edit, &QAction::triggered, this, [this]() {
        if (m_editCommand) {
            m_editCommand->trigger();
        }
    });

    connect(m_table, &QWidget::customContextMenuRequested, this, &QuarnelForm::ShowContextMenu);
    connect(m_table, &CListCtrlEx::EditRequested, m_actions, &DeviceActions::Edit);
    connect(m_table, &CListCtrlEx::LinkClicked, m_actions, &DeviceActions::WebPage);
    connect(&m_view, &CQuarnelView::AdapterShown, this, &QuarnelForm::ShowChosenAdapter);
    connect(&m_view, &CQuarnelView::AdaptersChanged, this, &QuarnelForm::ShowAdapters);
    connect(&m_view, &CQuarnelView::GatewayCountsChanged, this, &QuarnelForm::ShowGatewayCounts);

    // The focus order runs through the PC fields, the filters and the offer button to the table,
    // and is set only after all of these widgets exist.
    setTabOrder(m_pcName, m_adapters);
    setTabOrder(m_adapters, m_ip);
    setTabOrder(m_ip, m_netmask);
    setTabOrder(m_netmask, m_gateway);
    setTabOrder(m_gateway, m_domain);
    setTabOrder(m_domain, m_showGateways);
    setTabOrder(m_showGateways, m_showPt44Ip);
    setTabOrder(m_showPt44Ip, m_offerButton);
    setTabOrder(m_offerButton, m_table);
}

QuarnelForm::~QuarnelForm() = default;

QWidget* QuarnelForm::BuildPcGroup()
{
    const DialogUnits units(font());
    auto* group = new QGroupBox(QStringLiteral("Denne PC"), this);
    m_pcName = ReadOnlyField(group, QStringLiteral("PC navn"));
    m_adapters = new QComboBox(group);
    m_adapters->setAccessibleName(QStringLiteral("Netværkskort"));
    m_adapters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_ip = ReadOnlyField(group, QStringLiteral("IP adresse"));
    m_netmask = ReadOnlyField(group, QStringLiteral("Netmaske"));
    m_gateway = ReadOnlyField(group, QStringLiteral("Gateway"));
    m_domain = ReadOnlyField(group, QStringLiteral("Domæne"));

    // The four address fields share one fixed width, so the second row keeps the same spacing
    // whatever the values are.
    for (QLineEdit* field : {m_ip, m_netmask, m_gateway, m_domain}) {
        field->setFixedWidth(units.X(68));
    }
    m_pcName->setFixedWidth(units.X(128));
    // The adapter's entry is long (description, address, count); on a small screen the combo gives
    // way before the window runs off the screen, and its list still shows whole entries.
    m_adapters->setMinimumWidth(units.X(150));
    m_adapters->setMaximumWidth(units.X(316));
    m_adapters->setSizePolicy(QSizePolicy::Preferred, m_adapters->sizePolicy().verticalPolicy());
    // The gaps of the form as they were drawn, but they shrink first when the window is narrower.
    const auto gap = [](QHBoxLayout* row, int width) {
        row->addSpacerItem(new QSpacerItem(width, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    };

    // The labels of the two rows share a column so that both rows' first fields line up; the
    // rest of each row follows with the gaps of the original form.
    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(units.X(4));
    firstRow->addWidget(m_pcName);
    gap(firstRow, units.X(19));
    firstRow->addWidget(LabelFor(group, QStringLiteral("Netværkskort:"), m_adapters));
    firstRow->addWidget(m_adapters, 1); // as wide as drawn where there is room
    firstRow->addStretch(0);

    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(units.X(4));
    secondRow->addWidget(m_ip);
    gap(secondRow, units.X(38));
    secondRow->addWidget(LabelFor(group, QStringLiteral("Netmaske:"), m_netmask));
    secondRow->addWidget(m_netmask);
    gap(secondRow, units.X(43));
    secondRow->addWidget(LabelFor(group, QStringLiteral("Gateway:"), m_gateway));
    secondRow->addWidget(m_gateway);
    gap(secondRow, units.X(43));
    secondRow->addWidget(LabelFor(group, QStringLiteral("Domæne:"), m_domain));
    secondRow->addWidget(m_domain);
    secondRow->addStretch(1);

    // Column 0 holds the two row labels and column 1 the row layouts, and only column 1 stretches,
    // so extra width goes to the rows and never to the labels.
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(units.X(15), units.Y(6), units.X(8), units.Y(6));
    grid->setHorizontalSpacing(units.X(4));
    grid->setVerticalSpacing(units.Y(5));
    grid->addWidget(LabelFor(group, QStringLiteral("PC navn:"), m_pcName), 0, 0);
    grid->addLayout(firstRow, 0, 1);
    grid->addWidget(LabelFor(group, QStringLiteral("IP adresse:"), m_ip), 1, 0);
    grid->addLayout(secondRow, 1, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

void QuarnelForm::SetCommands(QAction* search, QAction* edit)
{
    m_searchCommand = search;
    m_editCommand = edit;
}

void QuarnelForm::ShowPcInformation()
{
    m_pcName->setText(m_view.PcName());
    m_domain->setText(m_view.DomainText());
    // Removing every connection from the combo to the form means clearing it and picking entry 0
    // reach no OnAdapterChanged, and a second call does not connect twice.
    disconnect(m_adapters, nullptr, this, nullptr);
    m_adapters->clear();
    for (const auto& [number, adapter] : m_view.Adapters()) {
        // Each entry's data is its adapter number, so AdapterOfEntry does not depend on entry
        // positions.
        m_adapters->insertItem(m_adapters->count(), AdapterEntryText(number), number);
    }
    if (m_adapters->count() > 0) {
        m_adapters->setCurrentIndex(0);
    }
    connect(m_adapters, &QComboBox::currentIndexChanged, this,
            [this](int entry) { m_view.OnAdapterChanged(AdapterOfEntry(entry)); });
}

// Qt gives an invalid item data for an entry that does not exist, such as -1 when the combo is
// empty, and that becomes -1 here.
int QuarnelForm::AdapterOfEntry(int entry) const
{
    const QVariant number = m_adapters->itemData(entry);
    return number.isValid() ? number.toInt() : -1;
}

void QuarnelForm::ShowAdapters()
{
    // The adapters that exist now, and the chosen one while it is gone: taking it away would be a
    // choice the user did not make. Entries carry their adapter's number, as positions no longer
    // match numbers once an adapter has gone.
    const QSignalBlocker quiet(m_adapters);
    // With signals blocked, clearing and refilling the combo do not send a choice to the view.
    m_adapters->clear();
    for (const auto& [number, adapter] : m_view.Adapters()) {
        if (m_view.IsAdapterPresent(number) || number == m_view.ChosenAdapterIndex()) {
            m_adapters->insertItem(m_adapters->count(), AdapterEntryText(number), number);
        }
    }
    // findData returns -1 when the chosen adapter has no entry, and that leaves no entry selected.
    m_adapters->setCurrentIndex(m_adapters->findData(m_view.ChosenAdapterIndex()));
    ShowGatewayCounts();
}

void QuarnelForm::ShowChosenAdapter()
{
    const AdapterInfo& adapter = m_view.ShownAdapter();
    m_ip->setText(QString::fromStdString(adapter.address));
    m_netmask->setText(QString::fromStdString(adapter.netmask));
    m_gateway->setText(QString::fromStdString(adapter.gateway));
    // The view may switch by itself (the offer, the start-up choice); that is no new choice of
    // the user's and starts no search.
    if (AdapterOfEntry(m_adapters->currentIndex()) != m_view.ChosenAdapterIndex()) {
        const QSignalBlocker quiet(m_adapters);
        m_adapters->setCurrentIndex(m_adapters->findData(m_view.ChosenAdapterIndex()));
    }
    ShowGatewayCounts();
}

QString QuarnelForm::AdapterEntryText(int number) const
{
    // An adapter number the view no longer knows gives an empty text.
    const auto adapter = m_view.Adapters().find(number);
    if (adapter == m_view.Adapters().end()) {
        return {};
    }
    // Two adapters of the same make read alike; their addresses tell them apart.
    QString text = QStringLiteral("%1 (%2)").arg(QString::fromStdString(adapter->second.info.description),
                                                 QString::fromStdString(adapter->second.info.address));
    if (m_view.HasSearched()) {
        const size_t count = m_view.GatewayCount(number);
        text += count == 1 ? QStringLiteral(" - 1 gateway") : QStringLiteral(" - %1 gateways").arg(QString::number(count));
    }
    return text;
}

void QuarnelForm::ShowGatewayCounts()
{
    for (int entry = 0; entry < m_adapters->count(); ++entry) {
        const QString text = AdapterEntryText(AdapterOfEntry(entry));
        // A text is written only when it differs, so entries that are unchanged are left alone.
        if (m_adapters->itemText(entry) != text) {
            m_adapters->setItemText(entry, text);
        }
    }
    const std::optional<int> offer = m_view.AdapterOffer();
    // Saved for the offer button's click handler, which acts only on a number of 0 or more.
    m_offeredAdapter = offer.value_or(-1);
    if (!offer) {
        m_offerLine->hide();
        return;
    }
    const auto adapter = m_view.Adapters().find(*offer);
    const size_t count = m_view.GatewayCount(*offer);
    // One call: an adapter's description is the system's text and may hold a %.
    m_offerText->setText(QStringLiteral("Ingen gateways svarede på dette netkort, men %1 %2 svarede på %3.")
                             .arg(QString::number(count),
                                  count == 1 ? QStringLiteral("gateway") : QStringLiteral("gateways"),
                                  QString::fromStdString(adapter->second.info.description)));
    m_offerButton->setText(QStringLiteral("Skift til %1").arg(QString::fromStdString(adapter->second.name)));
    // The accessible name follows the button text, so it names the adapter the button will switch
    // to.
    m_offerButton->setAccessibleName(m_offerButton->text());
    m_offerLine->show();
}

void QuarnelForm::ShowContextMenu(const QPoint& viewportPos)
{
    // A point outside the viewport opens no menu.
    if (!m_table->viewport()->rect().contains(viewportPos)) {
        return;
    }
    // popup returns at once; the menu items run the main window's commands later through the
    // lambdas set up in the constructor.
    m_contextMenu->popup(m_table->viewport()->mapToGlobal(viewportPos));
}

QSize QuarnelForm::DesignSize() const
{
    const DialogUnits units(font());
    // 857 by 299 dialog units, converted into pixels for the form's current font.
    return {units.X(857), units.Y(299)};
}

} // namespace quarnel
