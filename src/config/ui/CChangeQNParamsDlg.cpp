/*
 * Lays out the parameter dialog of one first-generation gateway in two columns and passes all
 * behaviour to a ChangeQNParamsLogic. The key, password and address-like-PC buttons, OK and Cancel
 * call into the logic or into accept and reject. The logic reads and fills the widgets through
 * ReadFields, ShowFields, SetAddressTexts and FocusField, and it ends the dialog through Finish.
 * The logic is created only after every widget exists, because it is handed this dialog as its
 * form. The base class opens the logic on first show and closes it on done.
 */
#include "config/ui/CChangeQNParamsDlg.h"

#include "config/core/ChangeFields.h"
#include "config/core/FieldRules.h"
#include "config/ui/ConfigIcons.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/ModalV1Dialogs.h"
#include "config/ui/V1Widgets.h"
#include "texts/V1Texts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quarnel {

namespace {

// The gateway keeps a zero byte after its description, so the field takes one character less than
// the note beside it has always said.
constexpr int DESCRIPTION_LIMIT = static_cast<int>(V1_DESCRIPTION_MAX);

QValidator* AddressValidator(QObject* parent)
{
    // Because the validator is parented, it is deleted with its parent.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,15}")), parent);
}

} // namespace

CChangeQNParamsDlg::CChangeQNParamsDlg(V1DialogEnvironment environment, ChangeQNParamsInput input,
                                       QWidget* parent)
    : CComServerDialog(parent)
{
    setObjectName(QStringLiteral("changeQNParams"));
    setWindowTitle(QString::fromUtf8(v1texts::kParamsCaption));

    // The left column stacks identification, key and password. The trailing stretch keeps the
    // groups at the top when the right column is taller.
    auto* left = new QVBoxLayout;
    left->addWidget(BuildIdentification(input.macText));
    left->addWidget(BuildKey());
    left->addWidget(BuildPassword());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildNetwork());
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    // Both columns get stretch 1, so extra width is shared equally.
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* buttons = new QDialogButtonBox(this);
    // These buttons are placed in the box with roles, but the box's accepted and rejected signals
    // are left unconnected. Clicks reach accept and reject only through the direct connections
    // further down.
    m_ok = Button(v1texts::kOkButton, "ok", this);
    m_cancel = Button(v1texts::kCancelButton, "cancel", this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    SetEnterButton(this, m_ok);

    // Reading order: the left column top to bottom, then the network group, then OK.
    const QList<QWidget*> order{m_description, m_key,    m_changePassword, m_forgotten, m_ip,    m_netmask,
                                m_gateway,     m_likePc, m_port,           m_ok,        m_cancel};
    // This chains each widget to the next. The 11 listed widgets give 10 setTabOrder calls, and
    // the i + 1 bound stops before the last one. It must run after the Build calls, which set
    // every pointer in the list.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    // The width is 130 average character widths; for example, 7-pixel characters give about 910
    // pixels.
    SizeForWrappedText(this, fontMetrics().averageCharWidth() * 130);

    // When no V1Dialogs is given, the dialog owns a ModalV1Dialogs over itself. That object is
    // held in m_ownDialogs, so it lives as long as the dialog.
    V1Dialogs* dialogs = environment.dialogs;
    if (dialogs == nullptr) {
        m_ownDialogs = std::make_unique<ModalV1Dialogs>(this, environment.link);
        dialogs = m_ownDialogs.get();
    }
    // The input is moved into the logic, so this constructor does not use it after this point.
    // PrompterFor may create a prompter owned by the base.
    m_logic = std::make_unique<ChangeQNParamsLogic>(environment.link, PrompterFor(environment.prompter),
                                                    *this, *dialogs, std::move(input));
    // Registering the logic with the base is what makes the first show open it and done close it.
    SetLogic(m_logic.get());
    // The lambdas capture this raw pointer. It stays valid while m_logic holds the logic, and the
    // connections use the dialog as their context.
    ChangeQNParamsLogic* logic = m_logic.get();
    connect(m_likePc, &QPushButton::clicked, this, [logic] { logic->OnAddressLikePc(); });
    connect(m_key, &QPushButton::clicked, this, [logic] { logic->OnCryptographicKey(); });
    connect(m_changePassword, &QPushButton::clicked, this, [logic] { logic->OnChangePassword(); });
    connect(m_forgotten, &QPushButton::clicked, this, [logic] { logic->OnForgottenPassword(); });
    connect(m_ok, &QPushButton::clicked, this, &CChangeQNParamsDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CChangeQNParamsDlg::reject);
    m_description->setFocus();
}

CChangeQNParamsDlg::~CChangeQNParamsDlg()
{
    // Unregisters the logic before m_logic is destroyed. This class's members are destroyed before
    // the base is torn down, so the base never reaches a destroyed logic.
    SetLogic(nullptr);
}

QGroupBox* CChangeQNParamsDlg::BuildIdentification(const std::string& macText)
{
    auto* group = new QGroupBox(QString::fromUtf8(v1texts::kIdentificationGroup), this);
    auto* layout = new QVBoxLayout(group);
    auto* grid = new QGridLayout;
    // The list may have changed under the pointer before the double-click opened this dialog:
    // the gateway's MAC address says which one it is.
    QLabel* macLabel = Caption(v1texts::kMacLabel, group);
    m_mac = LabelledEdit("mac", macLabel, group);
    MakeReadOnlyText(m_mac);
    // The MAC text is shown read-only and never read back by ReadFields.
    m_mac->setText(QString::fromStdString(macText));
    grid->addWidget(macLabel, 0, 0);
    // The MAC field spans columns 1 and 2, so it runs under both the description field and its
    // note.
    grid->addWidget(m_mac, 0, 1, 1, 2);

    QLabel* label = Caption(v1texts::kDescriptionLabel, group);
    m_description = LabelledEdit("description", label, group);
    // maxLength limits typing and pasting, and QLineEdit also truncates any longer text set later,
    // including through ShowFields.
    m_description->setMaxLength(DESCRIPTION_LIMIT);
    QLabel* note = Caption(v1texts::kDescriptionNote, group);
    m_description->setAccessibleDescription(note->text());
    // Room for a full description in the default font, so it shows whole.
    m_description->setMinimumWidth(
        fontMetrics().horizontalAdvance(QString(DESCRIPTION_LIMIT, QLatin1Char('x'))) +
        fontMetrics().averageCharWidth() * 2);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_description, 1, 1);
    grid->addWidget(note, 1, 2);
    // Only column 1 stretches, so the edit takes the spare width while the label and note keep
    // their natural size.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(WrappedText(v1texts::kDescriptionText, group));
    return group;
}

QGroupBox* CChangeQNParamsDlg::BuildNetwork()
{
    auto* group = new QGroupBox(QString::fromUtf8(v1texts::kNetworkGroup), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(WrappedText(v1texts::kNetworkAdminText, group));
    layout->addWidget(WrappedText(v1texts::kNetworkMatchText, group));
    layout->addWidget(WrappedText(v1texts::kSameNetworkText, group));
    layout->addWidget(WrappedText(v1texts::kDhcpText, group));

    auto* grid = new QGridLayout;
    // The lambda captures grid and group by reference and is used only within this function. Each
    // call adds a label in column 0 and an edit with its own validator in column 1 of the given
    // row.
    const auto addressRow = [&](int row, const char* labelText, const char* name) {
        QLabel* label = Caption(labelText, group);
        QLineEdit* edit = LabelledEdit(name, label, group);
        edit->setValidator(AddressValidator(edit));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_ip = addressRow(0, v1texts::kIpLabel, "ip");
    m_netmask = addressRow(1, v1texts::kNetmaskLabel, "netmask");
    m_gateway = addressRow(2, v1texts::kGatewayLabel, "gateway");
    // The bracket spans rows 0 to 2 in column 2, grouping the three address rows. The button in
    // row 1, column 3 sits at its middle.
    auto* bracket = new QLabel(group);
    bracket->setObjectName(QStringLiteral("bracket"));
    // The pixmap is drawn in the current WindowText colour, so it matches the text of the palette
    // in use when the dialog is built.
    bracket->setPixmap(GroupBracketPixmap(palette().color(QPalette::WindowText)));
    bracket->setFixedSize(GROUP_ICON_WIDTH, GROUP_ICON_HEIGHT);
    grid->addWidget(bracket, 0, 2, 3, 1, Qt::AlignCenter);
    m_likePc = Button(v1texts::kLikePcButton, "likePc", group);
    m_likePc->setAccessibleName(QStringLiteral("IP-adresse som denne PC"));
    grid->addWidget(m_likePc, 1, 3);

    QLabel* portLabel = Caption(v1texts::kPortLabel, group);
    m_port = LabelledEdit("port", portLabel, group);
    // Up to five digits are allowed, so "99999" passes. The validator does not check the numeric
    // range.
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port));
    QLabel* portNote = Caption(v1texts::kPortNote, group);
    m_port->setAccessibleDescription(portNote->text());
    // Row 3 holds no widgets and serves as a spacer half a text line high between the addresses
    // and the port.
    grid->setRowMinimumHeight(3, fontMetrics().height() / 2);
    grid->addWidget(portLabel, 4, 0);
    grid->addWidget(m_port, 4, 1);
    // The port note goes in column 3 because column 2 is taken by the bracket's column.
    grid->addWidget(portNote, 4, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(WrappedText(v1texts::kPortText, group));
    return group;
}

QGroupBox* CChangeQNParamsDlg::BuildKey()
{
    auto* group = new QGroupBox(QString::fromUtf8(v1texts::kKeyGroup), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(WrappedText(v1texts::kKeyText, group));
    m_key = Button(v1texts::kKeyButton, "key", group);
    auto* row = new QHBoxLayout;
    row->addWidget(m_key);
    row->addStretch(1);
    layout->addLayout(row);
    return group;
}

QGroupBox* CChangeQNParamsDlg::BuildPassword()
{
    auto* group = new QGroupBox(QString::fromUtf8(v1texts::kPasswordGroup), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(WrappedText(v1texts::kPasswordText, group));
    m_changePassword = Button(v1texts::kChangePasswordButton, "changePassword", group);
    m_forgotten = Button(v1texts::kForgottenButton, "forgottenPassword", group);
    auto* row = new QHBoxLayout;
    row->addWidget(m_changePassword);
    row->addWidget(m_forgotten);
    row->addStretch(1);
    layout->addLayout(row);
    return group;
}

void CChangeQNParamsDlg::accept()
{
    // OK does not close the dialog here; the logic decides, and it closes the dialog later through
    // Finish.
    m_logic->OnOk();
}

V1ParameterFields CChangeQNParamsDlg::ReadFields() const
{
    // Collects the raw texts of the five editable fields. ChangedV1Fields is called with an empty
    // first argument, and its result is returned unchanged.
    GatewayChange typed;
    typed.description = m_description->text();
    typed.ip = m_ip->text();
    typed.netmask = m_netmask->text();
    typed.gateway = m_gateway->text();
    typed.port = m_port->text();
    return ChangedV1Fields({}, typed);
}

void CChangeQNParamsDlg::ShowFields(const V1ParameterFields& fields)
{
    m_description->setText(FromWire(fields.description));
    // Putting the cursor at 0 makes a long description show from its start rather than its end.
    m_description->setCursorPosition(0);
    SetAddressTexts(fields.ip, fields.netmask, fields.gateway);
    m_port->setText(FromWire(fields.port));
}

void CChangeQNParamsDlg::SetAddressTexts(const std::string& ip, const std::string& netmask,
                                         const std::string& gateway)
{
    m_ip->setText(FromWire(ip));
    m_netmask->setText(FromWire(netmask));
    m_gateway->setText(FromWire(gateway));
}

void CChangeQNParamsDlg::FocusField(Field field)
{
    // The port edit is the default, so Field::Port and any value outside the listed cases focus
    // the port.
    QLineEdit* edit = m_port;
    switch (field) {
    case Field::Description:
        edit = m_description;
        break;
    case Field::Ip:
        edit = m_ip;
        break;
    case Field::Netmask:
        edit = m_netmask;
        break;
    case Field::Gateway:
        edit = m_gateway;
        break;
    case Field::Port:
        break;
    }
    edit->setFocus();
    // Selecting all lets the next keystroke replace the faulty text.
    edit->selectAll();
}

} // namespace quarnel
