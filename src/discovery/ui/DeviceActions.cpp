/*
 * Carries out the gateway list's device actions: editing the selected gateway and opening its web
 * page. Edit asks for confirmation when adapters disagree. It then opens the v2 dialog directly,
 * or for v1 asks the gateway through a hook and continues in OnV1Access when the answer arrives. A
 * FrameSubscription from HoldList keeps the device table unchanged while a dialog runs.
 */
#include "discovery/ui/DeviceActions.h"

#include "device/GatewayRecordV2.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayConflicts.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/core/Prompter.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/UrlOpener.h"

#include <QHostAddress>

namespace quarnel {

DeviceActions::DeviceActions(CQuarnelView& view, GatewayList& list, Prompter& prompter, UrlOpener& urlOpener,
                             QObject* parent)
    : QObject(parent), m_view(view), m_list(list), m_prompter(prompter), m_urlOpener(urlOpener)
{}

void DeviceActions::NothingSelected(const QString& text)
{
    m_prompter.Show({text, QStringLiteral("Ingenting valgt"), PromptIcon::None, PromptButtons::Ok});
}

void DeviceActions::Edit()
{
    GatewayRecord* record = m_view.SelectedDevice();
    if (record == nullptr) {
        NothingSelected(QStringLiteral("Der skal vælges en gateway på listen"));
        return;
    }
    // From here until the dialog closes the table does not change, so the record stays valid
    // through the question below and the v2 dialog.
    FrameSubscription hold = m_view.HoldList();
    if (!ConfirmDisagreeing(*record)) {
        return;
    }
    // Generation 1 records go to the v2 dialog; if the cast fails or the hook is empty, nothing
    // opens and no search follows.
    if (record->m_generation == 1) {
        auto* v2 = dynamic_cast<GatewayRecordV2*>(record);
        const bool saved = v2 != nullptr && m_hooks.openV2 && m_hooks.openV2(m_dialogParent, *v2);
        // The hold ends before the search starts, so the search is free to change the table.
        hold.Reset();
        if (saved) {
            m_view.StartSearch();
        }
        return;
    }
    // The log-in question opens no dialog: the list goes on taking replies meanwhile.
    hold.Reset();
    // A v1 gateway first says whether it wants a password; the answer decides what opens.
    if (m_hooks.askV1Access) {
        // The MAC is copied into the callback by value, because the list is no longer held when
        // the answer arrives from the event loop.
        const MacAddress mac = record->m_mac;
        m_hooks.askV1Access(mac, [this, mac](V1Access access) { OnV1Access(mac, access); });
    }
}

void DeviceActions::OnV1Access(const MacAddress& mac, V1Access access)
{
    // A missing answer is reported whatever is selected now. The text carries the firewall hint
    // while the view reports the firewall as unchecked.
    if (access == V1Access::NoAnswer) {
        m_prompter.Show({NoAnswerText(m_view.IsFirewallUnchecked()), QString::fromUtf8(NO_ANSWER_CAPTION),
                         PromptIcon::Warning, PromptButtons::Ok});
        return;
    }
    // With no row ever selected there is no gateway to accept an answer from.
    const QString selected = m_view.SelectedMacText();
    // Any other answer counts only while the selected row still has the MAC that was asked; after
    // a move to another row nothing opens.
    if (selected.isEmpty() || ParseMacText(selected.toStdString()) != mac) {
        return;
    }
    switch (access) {
    case V1Access::LogInFirst: {
        FrameSubscription hold = m_view.HoldList();
        const bool loggedIn = m_hooks.openV1Login && m_hooks.openV1Login(m_dialogParent, selected);
        // The login hold is released before the parameter dialog, which takes its own hold and
        // ends with a search.
        hold.Reset();
        if (loggedIn) {
            OpenV1ParameterDialog();
        }
        break;
    }
    case V1Access::Open:
        OpenV1ParameterDialog();
        break;
    case V1Access::WrongPassword:
        m_prompter.Show({QStringLiteral("Adgangskode er forkert"), QStringLiteral("Fejl i adgangskode"),
                         PromptIcon::Error, PromptButtons::Ok});
        break;
    case V1Access::NoAnswer:
        break;
    }
}

void DeviceActions::OpenV1ParameterDialog()
{
    // The selected record is looked up again here, after any login dialog, and must be of type 2;
    // any other type gets the unknown-software message.
    const GatewayRecord* record = m_view.SelectedDevice();
    if (record == nullptr) {
        NothingSelected(QStringLiteral("Der skal vælges en gateway på listen"));
        return;
    }
    if (record->m_type != 2) {
        m_prompter.Show({QStringLiteral("Ukendt software i enhed"), QStringLiteral("Ukendt enhed"),
                         PromptIcon::None, PromptButtons::Ok});
        return;
    }
    if (!m_hooks.openV1Parameters) {
        return;
    }
    V1ParameterDialogInput input;
    input.description = record->m_description;
    input.ipText = record->GetIpText();
    input.netmaskText = record->GetNetmaskText();
    input.gatewayText = record->GetGatewayText();
    input.macText = record->GetMacText();
    input.port = record->m_port;
    // Without an m_pcFields callback, the PC netmask and gateway stay empty.
    if (m_pcFields) {
        std::tie(input.pcNetmask, input.pcGateway) = m_pcFields();
    }
    {
        // The hold covers only the dialog; the search after it runs whatever the dialog returned.
        const FrameSubscription hold = m_view.HoldList();
        m_hooks.openV1Parameters(m_dialogParent, input);
    }
    m_view.StartSearch();
}

bool DeviceActions::ConfirmDisagreeing(const GatewayRecord& record)
{
    const GatewayKey key = KeyOf(record);
    const QStringList adapters = m_view.DisagreeingAdapterNames(key);
    // When every adapter that heard this MAC agrees, nothing is asked and the edit goes ahead.
    if (adapters.isEmpty()) {
        return true;
    }
    QString used;
    // The sentence about the adapter in use is added only when the answer adapter is known, is in
    // the adapter map and has a non-empty description.
    if (const auto adapter = m_view.AnswerAdapter(key)) {
        if (const auto found = m_view.Adapters().find(*adapter); found != m_view.Adapters().end()) {
            used = QString::fromStdString(found->second.info.description);
        }
    }
    QString text = DisagreeingAdaptersText(QString::fromStdString(record.GetMacText()), adapters);
    if (!used.isEmpty()) {
        text += QStringLiteral("\r\n\r\nÆndringer bygges på det, den svarede på %1, og sendes kun dertil.").arg(used);
    }
    text += QStringLiteral("\r\n\r\nVil du fortsætte?");
    // No is the default button, so Enter alone does not confirm; any answer but Yes cancels.
    return m_prompter.Show({text, QStringLiteral("Forskellige svar"), PromptIcon::Warning, PromptButtons::YesNo,
                            PromptAnswer::No}) == PromptAnswer::Yes;
}

void DeviceActions::WebPage()
{
    const std::optional<int> row = m_list.SelectedOrOnlyRow();
    if (!row) {
        NothingSelected(QStringLiteral("Der skal vælges en Gateway på listen"));
        return;
    }
    OpenWebAddress(m_list.Model().Row(*row).texts[COLUMN_IP]);
}

void DeviceActions::OpenWebAddress(const QString& address)
{
    // The address comes from a gateway's reply; only a plain IPv4 address becomes a host name,
    // so nothing else can reach the browser.
    const QHostAddress host(address);
    if (host.isNull() || host.protocol() != QAbstractSocket::IPv4Protocol) {
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.toString());
    m_urlOpener.Open(url);
}

} // namespace quarnel
