// The widgets of the v2 parameter dialog and their order; the behaviour is in CParamsSetupVer2.cpp.
#include "config/ui/CColorStatic.h"
#include "config/ui/ConfigIcons.h"
#include "config/ui/CParamsSetupVer2.h"
#include "config/ui/DialogWidgets.h"
#include "device/GatewayRecordV2.h"
#include "device/ParameterElements.h"
#include "texts/ParamsVer2Texts.h"

#include <algorithm>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarnel {
namespace {

constexpr const char* kDescriptionHelp =
    "Gatewayens beskrivelse er beregnet som hjælp til installatøren. Hvis der angives en fornuftig "
    "beskrivelse, "
    "er det nemmere at skelne de enkelte \rgateways fra hinanden ved senere udvidelse og servicering.";
constexpr const char* kHostnameHelp =
    "Hostnavn kan bruges i stedet for en fast IP-adresse til at identificere "
    "enheden på netværket ved hjælp af NetBIOS eller DNS.\r";
constexpr const char* kRegisterHelp =
    "Enheden kan registrere sit navn i en lokal DNS-server, hvis DNS-serveren er åben for dette.";
constexpr const char* kDomainHelp =
    "Til DNS-registreringen skal navnet på domænet bruges. Indtastes domænenavnet "
    "ikke, vil enheden selv forsøge at finde navnet på domænet.";
constexpr const char* kRenewHelp =
    "Enheden fornyr sin DNS-registrering hvert 20. minut eller ved ændringer i "
    "opsætningen.";
constexpr const char* kLongHostnameHelp =
    "Vælges et hostnavn på mere end 15 tegn, anvendes det valgte hostnavn "
    "kun til DNS registrering, mens default navnet anvendes til NetBIOS.";
constexpr const char* kRegAddressHelp =
    "Registreringsadressen skal kun angives, hvis det ønskes, at enheden skal registrere sig i en anden DNS "
    "server end den primære eller den sekundære DNS server.";
constexpr const char* kNetworkAdminHelp =
    "Alle netværksparametre SKAL angives i samråd med den netværksansvarlige.";
constexpr const char* kNetworkMatchHelp =
    "[IP-adresse], [Netmaske], [Gateway-adresse] og [DNS-serveradresse] skal "
    "være i overensstemmelse med det netværk, gatewayen skal tilsluttes.";
constexpr const char* kSameNetworkHelp =
    "Skal Gatewayen bruges i samme netværk som denne pc, skal [Netmaske] og "
    "[Gateway-adresse] være samme som for denne PC.";
constexpr const char* kDhcpRangeHelp =
    "Hvis der vælges en fast IP-adresse, skal (bør) denne ligge udenfor det "
    "område, som DHCP-serveren tildeler IP-adresser ud fra.";
constexpr const char* kPortHelp = "Hvis Gatewayen anvendes sammen med Dorvix adgangskontrol-systemet, skal "
                                  "[Portnummer] være samme port, som er valgt i adgangskontrol-systemet.";
constexpr const char* kPasswordHelp1 =
    "Adgangskoden bruges for at forhindre, at uautoriserede personer kan ændre i opsætningen af enheden.";
constexpr const char* kPasswordHelp2 =
    "Ligeledes beskytter adgangskoden mod, at en anden Poller kan overtage enheden (hijacking).";
constexpr const char* kPasswordHelp3 = "Selv om der ikke er en adgangskode, kan Polleren udmærket oprette en "
                                       "sikker krypteret kommunikationsforbindelse til enheden.";

// A title bar and a border as common desktops draw them, in pixels.
constexpr int kTitleBar = 32;
constexpr int kBorder = 4;

QLineEdit* Edit(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessibleName);
    return edit;
}

// A label in front of its field; the label names the field for keyboard and screen-reader users.
QLabel* Label(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

QLabel* Note(const char* text, QWidget* field, QWidget* parent)
{
    auto* note = new QLabel(QString::fromUtf8(text), parent);
    field->setAccessibleDescription(note->text());
    return note;
}

QLabel* GroupIcon(QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(GroupBracketPixmap(parent->palette().color(QPalette::WindowText)));
    icon->setFixedSize(GROUP_ICON_WIDTH, GROUP_ICON_HEIGHT);
    return icon;
}

} // namespace

void CParamsSetupVer2::BuildLayout(bool pt44)
{
    auto* left = new QVBoxLayout;
    left->addWidget(BuildIdentification());
    left->addWidget(BuildPassword());
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(BuildNetwork());
    right->addWidget(BuildInfo(pt44), 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    m_webPage = new QToolButton(this);
    m_webPage->setObjectName(QStringLiteral("webPage"));
    m_webPage->setIcon(WebPageIcon(palette().color(QPalette::ButtonText)));
    m_webPage->setIconSize(QSize(16, 16));
    m_webPage->setAccessibleName(QStringLiteral("Åbn gatewayens webside"));
    m_webPage->setToolTip(m_webPage->accessibleName());
    m_webPage->setFocusPolicy(Qt::StrongFocus);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel = new QPushButton(QStringLiteral("Annuller"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Said while the fields are empty and disabled, so that they do not look like the gateway's.
    m_fetching = new QLabel(QStringLiteral("Henter gatewayens værdier..."), this);
    m_fetching->setObjectName(QStringLiteral("fetching"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_webPage);
    buttons->addWidget(m_fetching);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    // The groups scroll when the screen is too low for them (a laptop at 125 %); the buttons stay
    // in sight below them.
    auto* content = new QWidget;
    content->setLayout(columns);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("groups"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields, and the area follows them
    scroll->setAccessibleName(QStringLiteral("Gatewayens parametre"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    FitToScreen(content, scroll);
    SetTabOrder();
    SetEnterButton(this, m_ok);
}

void CParamsSetupVer2::FitToScreen(QWidget* content, QScrollArea* scroll)
{
    // Wide enough for the help texts to wrap into a few lines, high enough for all of them; then
    // no larger than the screen, where the groups scroll. Narrower than the groups' least width
    // it never gets: they stay side by side.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int scrollBar = scroll->verticalScrollBar()->sizeHint().width();
    const int buttons = layout()->itemAt(1)->sizeHint().height();
    const int width = std::max(fontMetrics().averageCharWidth() * 150, content->sizeHint().width());
    const int height = content->layout()->totalHeightForWidth(width);
    // Room for the scroll bar is kept even where it does not show: the texts then need no more
    // height than measured here, and a scroll bar once shown cannot keep itself in place by
    // taking their width.
    const QSize whole(width + scrollBar + margins.left() + margins.right(),
                      height + spacing + buttons + margins.top() + margins.bottom());
    const QSize least(content->minimumSizeHint().width() + scrollBar + margins.left() + margins.right(),
                      std::min(whole.height(), fontMetrics().height() * 20));
    QSize wanted = whole;
    if (const QScreen* shown = screen()) {
        // Room for the title bar and borders the window system adds.
        const QSize room = shown->availableGeometry().size() - QSize(2 * kBorder, kTitleBar + 2 * kBorder);
        wanted = wanted.boundedTo(room);
    }
    setMinimumSize(least.boundedTo(wanted));
    resize(wanted.expandedTo(least));
}

QWidget* CParamsSetupVer2::BuildIdentification()
{
    auto* group = new QGroupBox(QStringLiteral("Identifikation"), this);
    auto* layout = new QVBoxLayout(group);
    QList<QWidget*> labels;
    QList<QWidget*> notes;
    // One field per row: label, field and note; the explanations below it wrap with the group.
    const auto addRow = [&](const char* label, QLineEdit* field, const char* note) {
        auto* row = new QHBoxLayout;
        labels.push_back(Label(label, field, group));
        row->addWidget(labels.back());
        row->addWidget(field, 1);
        notes.push_back(note != nullptr ? Note(note, field, group) : new QWidget(group));
        row->addWidget(notes.back());
        layout->addLayout(row);
    };

    // The list may have changed under the pointer before the double-click opened this dialog:
    // the gateway's MAC address says which one it is.
    m_mac = Edit(group, "mac", QStringLiteral("MAC-adresse"));
    MakeReadOnlyText(m_mac);
    m_mac->setText(QString::fromStdString(m_record.GetMacText()));
    addRow("&MAC-adresse:", m_mac, nullptr);

    m_description = Edit(group, "description", QStringLiteral("Beskrivelse"));
    m_description->setMaxLength(static_cast<int>(V2_DESCRIPTION_MAX));
    // Room for a whole description of 32 characters, capitals included; the line edit's own
    // margins are what its size hint adds to its text width.
    const QFontMetrics metrics = m_description->fontMetrics();
    const int editMargins =
        m_description->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    m_description->setMinimumWidth(metrics.horizontalAdvance(QString(32, QLatin1Char('N'))) + editMargins);
    addRow("&Beskrivelse:", m_description, "(Max. 32 tegn)");
    layout->addWidget(WrappedText(kDescriptionHelp, group));

    m_hostname = Edit(group, "hostname", QStringLiteral("Hostnavn"));
    m_hostname->setMaxLength(HOSTNAME_MAX_LENGTH);
    addRow("&Hostnavn:", m_hostname, nullptr);
    m_hostnameHint = Edit(group, "hostnameHint", QStringLiteral("Standard hostnavn"));
    m_hostnameHint->setReadOnly(true);
    m_hostnameHint->setFrame(false);
    m_hostnameHint->setFocusPolicy(Qt::ClickFocus); // readable and copyable, but no Tab stop
    QPalette flat = m_hostnameHint->palette();
    flat.setColor(QPalette::Base, Qt::transparent);
    m_hostnameHint->setPalette(flat);
    auto* hintRow = new QHBoxLayout;
    labels.push_back(new QWidget(group));
    hintRow->addWidget(labels.back());
    hintRow->addWidget(m_hostnameHint, 1);
    layout->addLayout(hintRow);
    layout->addWidget(WrappedText(kHostnameHelp, group));
    layout->addWidget(WrappedText(kLongHostnameHelp, group));

    m_domain = Edit(group, "domain", QStringLiteral("Domæne"));
    addRow("&Domæne:", m_domain, "(Valgfri)");
    layout->addWidget(WrappedText(kRegisterHelp, group));
    layout->addWidget(WrappedText(kDomainHelp, group));
    layout->addWidget(WrappedText(kRenewHelp, group));

    m_regAddress = Edit(group, "regAddress", QStringLiteral("Registreringsadresse"));
    addRow("&Registreringsadresse:", m_regAddress, "(Valgfri)");
    layout->addWidget(WrappedText(kRegAddressHelp, group));

    // The fields line up: every label and every note as wide as the widest of its kind.
    for (const QList<QWidget*>& column : {labels, notes}) {
        int width = 0;
        for (const QWidget* w : column) {
            width = std::max(width, w->sizeHint().width());
        }
        for (QWidget* w : column) {
            w->setFixedWidth(width);
        }
    }
    return group;
}

QWidget* CParamsSetupVer2::BuildNetwork()
{
    auto* group = new QGroupBox(QStringLiteral("Netværksparametre"), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(WrappedText(kNetworkAdminHelp, group));
    layout->addWidget(WrappedText(kNetworkMatchHelp, group));
    layout->addWidget(WrappedText(kSameNetworkHelp, group));
    layout->addWidget(WrappedText(kDhcpRangeHelp, group));

    // Address mode and the fixed address, the bracket beside the three fields.
    m_dhcp = new QRadioButton(QStringLiteral("Hent automatisk en IP-adresse (DHCP)"), group);
    m_dhcp->setObjectName(QStringLiteral("dhcp"));
    m_fixedIp = new QRadioButton(QStringLiteral("Brug fast IP-adresse"), group);
    m_fixedIp->setObjectName(QStringLiteral("fixedIp"));
    m_addressMode = new QButtonGroup(group);
    m_addressMode->addButton(m_dhcp, 0);
    m_addressMode->addButton(m_fixedIp, 1);
    m_ip = Edit(group, "ip", QStringLiteral("IP-adresse"));
    m_netmask = Edit(group, "netmask", QStringLiteral("Netmaske"));
    m_gateway = Edit(group, "gateway", QStringLiteral("Gateway adresse"));
    m_addressLikePc = new QPushButton(QStringLiteral("Som denne pc"), group);
    m_addressLikePc->setObjectName(QStringLiteral("addressLikePc"));
    m_addressLikePc->setAccessibleName(QStringLiteral("IP-adresse som denne pc"));

    m_autoDns = new QRadioButton(QStringLiteral("Hent automatisk DNS serveradresse"), group);
    m_autoDns->setObjectName(QStringLiteral("autoDns"));
    m_fixedDns = new QRadioButton(QStringLiteral("Brug fast DNS serveradresse"), group);
    m_fixedDns->setObjectName(QStringLiteral("fixedDns"));
    m_dnsMode = new QButtonGroup(group);
    m_dnsMode->addButton(m_autoDns, 0);
    m_dnsMode->addButton(m_fixedDns, 1);
    m_dns1 = Edit(group, "dns1", QStringLiteral("Primær DNS server"));
    m_dns2 = Edit(group, "dns2", QStringLiteral("Sekundær DNS server"));
    m_dnsLikePc = new QPushButton(QStringLiteral("Som denne pc"), group);
    m_dnsLikePc->setObjectName(QStringLiteral("dnsLikePc"));
    m_dnsLikePc->setAccessibleName(QStringLiteral("DNS server som denne pc"));

    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, GROUP_ICON_WIDTH);
    int row = 0;
    grid->addWidget(m_dhcp, row++, 0, 1, 4);
    grid->addWidget(m_fixedIp, row++, 0, 1, 4);
    grid->addWidget(GroupIcon(group), row, 0, 3, 1, Qt::AlignCenter);
    grid->addWidget(Label("&IP-adresse:", m_ip, group), row, 1);
    grid->addWidget(m_ip, row++, 2);
    grid->addWidget(Label("&Netmaske:", m_netmask, group), row, 1);
    grid->addWidget(m_netmask, row, 2);
    grid->addWidget(m_addressLikePc, row++, 3);
    grid->addWidget(Label("&Gateway adresse:", m_gateway, group), row, 1);
    grid->addWidget(m_gateway, row++, 2);
    grid->setRowMinimumHeight(row++, fontMetrics().height() / 2);
    grid->addWidget(m_autoDns, row++, 0, 1, 4);
    grid->addWidget(m_fixedDns, row++, 0, 1, 4);
    grid->addWidget(GroupIcon(group), row, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(Label("&Primær DNS server:", m_dns1, group), row, 1);
    grid->addWidget(m_dns1, row, 2);
    grid->addWidget(m_dnsLikePc, row++, 3);
    grid->addWidget(Label("&Sekundær DNS server:", m_dns2, group), row, 1);
    grid->addWidget(m_dns2, row++, 2);
    grid->setRowMinimumHeight(row++, fontMetrics().height() / 2);
    m_port = Edit(group, "port", QStringLiteral("Portnummer"));
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), group));
    grid->addWidget(Label("P&ortnummer:", m_port, group), row, 1);
    grid->addWidget(m_port, row, 2);
    grid->addWidget(Note("(Default = 7211)", m_port, group), row++, 3);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    // However narrow the dialog gets, a whole address shows in each field.
    const int address = m_ip->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255  ")) +
                        m_ip->sizeHint().width() -
                        17 * m_ip->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    for (QLineEdit* field : {m_ip, m_netmask, m_gateway, m_dns1, m_dns2, m_port}) {
        field->setMinimumWidth(address);
    }
    layout->addWidget(WrappedText(kPortHelp, group));
    return group;
}

QWidget* CParamsSetupVer2::BuildPassword()
{
    auto* group = new QGroupBox(QStringLiteral("Adgangskode"), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(WrappedText(kPasswordHelp1, group));
    layout->addWidget(WrappedText(kPasswordHelp2, group));
    layout->addWidget(WrappedText(kPasswordHelp3, group));
    m_changePassword = new QPushButton(QStringLiteral("Skift adgangskode"), group);
    m_changePassword->setObjectName(QStringLiteral("changePassword"));
    m_resetDevice = new QPushButton(QStringLiteral("Nulstil enhed"), group);
    m_resetDevice->setObjectName(QStringLiteral("resetDevice"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_changePassword);
    buttons->addWidget(m_resetDevice);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return group;
}

QWidget* CParamsSetupVer2::BuildInfo(bool pt44)
{
    auto* group = new QGroupBox(QStringLiteral("Info"), this);
    auto* layout = new QVBoxLayout(group);
    m_info = new CColorStatic(group);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setWordWrap(true);
    m_info->setTextFormat(Qt::PlainText);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setMargin(fontMetrics().averageCharWidth());
    if (pt44) {
        m_info->SetTextColor(QColor(255, 0, 0));
        m_info->setText(ScreenText(texts::kPt44Warning));
    } else {
        m_info->setText(ScreenText(texts::kInfoText));
    }
    layout->addWidget(m_info, 1);
    return group;
}

void CParamsSetupVer2::SetTabOrder()
{
    // Reading order: identification, the network group, the port, the password buttons, then the
    // buttons at the bottom. Of each radio pair only the checked one is a Tab stop (TabToCheckedRadio).
    const QList<QWidget*> order{
        m_description, m_hostname, m_hostnameHint, m_domain,    m_regAddress,    m_dhcp,
        m_fixedIp,     m_ip,       m_netmask,      m_gateway,   m_addressLikePc, m_autoDns,
        m_fixedDns,    m_dns1,     m_dns2,         m_dnsLikePc, m_port,          m_changePassword,
        m_resetDevice, m_webPage,  m_ok,           m_cancel};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    TabToCheckedRadio(m_addressMode);
    TabToCheckedRadio(m_dnsMode);
}

// Tab enters a radio group at its checked radio, the arrow keys move within it.
void CParamsSetupVer2::TabToCheckedRadio(QButtonGroup* group)
{
    const auto update = [group] {
        const QList<QAbstractButton*> buttons = group->buttons();
        QAbstractButton* stop = group->checkedButton() != nullptr ? group->checkedButton() : buttons.first();
        for (QAbstractButton* button : buttons) {
            button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    update();
    connect(group, &QButtonGroup::buttonToggled, this, update);
}

} // namespace quarnel
