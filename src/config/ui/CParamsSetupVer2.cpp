/*
 * Runs the parameter dialog of one second-generation gateway as a passive form, while a
 * ParamsSetupVer2Logic does the exchange with the gateway. The constructor builds the widgets with
 * inputs disabled, creates the logic with this dialog as its form, and routes the action buttons
 * to it. The logic fills the widgets through ShowFields, SetHostnameHint, SetAddressTexts and
 * SetDnsTexts, reads edits through ReadFields and ends the dialog through Finish. Its Open runs
 * once, on the first show. Each radio toggle re-enables and refills its address or DNS fields from
 * the values the logic keeps.
 */
#include "config/ui/CParamsSetupVer2.h"

#include "config/core/ChangeFields.h"
#include "config/core/FieldRules.h"
#include "config/core/ParamsSetupVer2Logic.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/ModalParamsSetupVer2Dialogs.h"
#include "device/GatewayRecordV2.h"
#include "device/ParameterElements.h"
#include "texts/ParamsVer2Texts.h"

#include <algorithm>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace quarnel {

CParamsSetupVer2::CParamsSetupVer2(const GatewayRecordV2& record, ParamsSetupVer2Environment environment,
                                   QWidget* parent)
    : QDialog(parent), m_record(record), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("paramsSetupVer2"));
    setWindowTitle(QString::fromUtf8(texts::kCaptionFormat).arg(FromWire(record.GetTypeName())));
    BuildLayout(record.IsPT44Ip());
    // Nothing is editable until ShowFields brings the gateway's values.
    SetInputsEnabled(false);

    // Without dialogs from the caller, modal ones are made here; m_ownDialogs keeps them alive
    // while m_environment points at them, and this must happen before the logic takes its
    // environment.
    if (m_environment.dialogs == nullptr) {
        m_ownDialogs = std::make_unique<ModalParamsSetupVer2Dialogs>(this, *m_environment.prompter);
        m_environment.dialogs = m_ownDialogs.get();
    }
    m_logic = std::make_unique<ParamsSetupVer2Logic>(record, *this, m_environment);

    // The lambdas hold a raw pointer to the logic, which m_logic keeps for the dialog's lifetime;
    // `this` as context ties each connection to the dialog.
    ParamsSetupVer2Logic* logic = m_logic.get();
    connect(m_addressLikePc, &QPushButton::clicked, this, [logic] { logic->OnAddressLikePc(); });
    connect(m_dnsLikePc, &QPushButton::clicked, this, [logic] { logic->OnDnsLikePc(); });
    connect(m_changePassword, &QPushButton::clicked, this, [logic] { logic->OnChangePassword(); });
    connect(m_resetDevice, &QPushButton::clicked, this, [logic] { logic->OnResetDevice(); });
    connect(m_webPage, &QToolButton::clicked, this, [logic] { logic->OnWebPage(); });
    // Only the fixed radio is connected: its toggled signal fires both when it is checked and when
    // its partner takes over, so one handler covers the pair.
    connect(m_fixedIp, &QRadioButton::toggled, this, [this](bool fixed) { ApplyAddressMode(fixed); });
    connect(m_fixedDns, &QRadioButton::toggled, this, [this](bool fixed) { ApplyDnsMode(fixed); });
    connect(m_ok, &QPushButton::clicked, this, &CParamsSetupVer2::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CParamsSetupVer2::reject);
}

CParamsSetupVer2::~CParamsSetupVer2() = default;

void CParamsSetupVer2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Hiding and showing again must not restart the exchange with the gateway.
    if (!m_opened) {
        m_opened = true;
        m_logic->Open();
    }
}

void CParamsSetupVer2::accept()
{
    // QDialog::accept is not called, so the dialog stays open until the logic calls Finish after
    // the gateway acknowledges.
    m_logic->OnOk();
}

void CParamsSetupVer2::reject()
{
    m_logic->OnCancel();
    // The logic may already have closed the dialog through Finish; done is called only if it is
    // still shown.
    if (isVisible()) {
        done(Rejected);
    }
}

ParamsVer2Fields CParamsSetupVer2::ReadFields() const
{
    GatewayChange typed;
    typed.description = m_description->text();
    typed.hostname = m_hostname->text();
    typed.domain = m_domain->text();
    typed.regAddress = m_regAddress->text();
    typed.port = m_port->text();
    typed.ip = m_ip->text();
    typed.netmask = m_netmask->text();
    typed.gateway = m_gateway->text();
    typed.dns1 = m_dns1->text();
    typed.dns2 = m_dns2->text();
    // Before ShowFields neither radio is checked, so both flags then read as automatic.
    typed.dhcp = !m_fixedIp->isChecked();
    typed.autoDns = !m_fixedDns->isChecked();
    return ChangedV2Fields({}, typed);
}

void CParamsSetupVer2::ShowFields(const ParamsVer2Fields& fields)
{
    // The typing limits must not cut a longer text the gateway reports; OK refuses it instead.
    const QString description = FromWire(fields.description);
    m_description->setMaxLength(std::max<int>(V2_DESCRIPTION_MAX, static_cast<int>(description.size())));
    m_description->setText(description);
    const QString hostname = FromWire(fields.hostname);
    m_hostname->setMaxLength(std::max<int>(HOSTNAME_MAX_LENGTH, static_cast<int>(hostname.size())));
    m_hostname->setText(hostname);
    m_domain->setText(FromWire(fields.domain));
    m_regAddress->setText(FromWire(fields.regAddress));
    m_port->setText(FromWire(fields.port));
    // Enabling must come before ApplyAddressMode and ApplyDnsMode, which require the fixed radios
    // to be enabled; otherwise the fields would stay disabled.
    SetInputsEnabled(true);
    m_fetching->hide();
    (fields.addressMode == 1 ? m_fixedIp : m_dhcp)->setChecked(true);
    (fields.dnsMode == 1 ? m_fixedDns : m_autoDns)->setChecked(true);
    // Only mode 1 selects the fixed radio. setChecked on an already checked radio emits no toggled
    // signal, so the fields are set explicitly here.
    ApplyAddressMode(fields.addressMode == 1);
    ApplyDnsMode(fields.dnsMode == 1);
    m_description->setFocus();
}

void CParamsSetupVer2::SetHostnameHint(const std::string& hint)
{
    m_hostnameHint->setText(FromWire(hint));
}

void CParamsSetupVer2::SetAddressTexts(const AddressTexts& texts)
{
    m_ip->setText(FromWire(texts.ip));
    m_netmask->setText(FromWire(texts.netmask));
    m_gateway->setText(FromWire(texts.gateway));
}

void CParamsSetupVer2::SetDnsTexts(const std::string& dns1, const std::string& dns2)
{
    m_dns1->setText(FromWire(dns1));
    m_dns2->setText(FromWire(dns2));
}

void CParamsSetupVer2::Finish(bool accepted)
{
    done(accepted ? Accepted : Rejected);
}

// The fields of a group follow its radio: enabled with the texts last exchanged with the logic,
// or disabled and empty.
void CParamsSetupVer2::ApplyAddressMode(bool fixed)
{
    const ParamsVer2Fields& kept = m_logic->Fields();
    // While SetInputsEnabled(false) holds, the radio is disabled and a toggle keeps the fields
    // off.
    const bool enabled = fixed && m_fixedIp->isEnabled();
    for (QWidget* w : {static_cast<QWidget*>(m_ip), static_cast<QWidget*>(m_netmask),
                       static_cast<QWidget*>(m_gateway), static_cast<QWidget*>(m_addressLikePc)}) {
        w->setEnabled(enabled);
    }
    // Going back to fixed restores the logic's kept texts, not what was typed before switching to
    // automatic.
    m_ip->setText(fixed ? FromWire(kept.ip) : QString());
    m_netmask->setText(fixed ? FromWire(kept.netmask) : QString());
    m_gateway->setText(fixed ? FromWire(kept.gateway) : QString());
}

void CParamsSetupVer2::ApplyDnsMode(bool fixed)
{
    const ParamsVer2Fields& kept = m_logic->Fields();
    const bool enabled = fixed && m_fixedDns->isEnabled();
    for (QWidget* w :
         {static_cast<QWidget*>(m_dns1), static_cast<QWidget*>(m_dns2), static_cast<QWidget*>(m_dnsLikePc)}) {
        w->setEnabled(enabled);
    }
    m_dns1->setText(fixed ? FromWire(kept.dns1) : QString());
    m_dns2->setText(fixed ? FromWire(kept.dns2) : QString());
}

// Until the gateway's values arrive there is nothing to edit, and a password change would use
// a session that the fill has not yet checked.
void CParamsSetupVer2::SetInputsEnabled(bool enabled)
{
    // The MAC field, the web page button, OK and Cancel are not in this list, so they stay usable
    // before the values arrive.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_description, m_hostname, m_hostnameHint, m_domain, m_regAddress, m_port, m_dhcp, m_fixedIp,
             m_ip, m_netmask, m_gateway, m_addressLikePc, m_autoDns, m_fixedDns, m_dns1, m_dns2, m_dnsLikePc,
             m_changePassword, m_resetDevice}) {
        w->setEnabled(enabled);
    }
}

} // namespace quarnel
