#pragma once

#include "discovery/ui/ConfigDialogHooks.h"

#include <functional>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QWidget;

namespace quarnel {

class CQuarnelView;
class GatewayRecord;
class GatewayList;
class Prompter;
class UrlOpener;

// What the user does to one gateway from the list: edit it in the dialog of its firmware
// generation, or open its web page. A v1 gateway is first asked whether it wants a password
// (the askV1Access hook); its answer comes back here as OnV1Access.
class DeviceActions final : public QObject
{
public:
    // The PC's netmask and gateway exactly as the form shows them at the moment of asking.
    using PcFieldsReader = std::function<std::pair<QString, QString>()>;

    DeviceActions(CQuarnelView& view, GatewayList& list, Prompter& prompter, UrlOpener& urlOpener,
                  QObject* parent = nullptr);

    void SetHooks(ConfigDialogHooks hooks) { m_hooks = std::move(hooks); }
    const ConfigDialogHooks& Hooks() const { return m_hooks; }
    void SetDialogParent(QWidget* parent) { m_dialogParent = parent; }
    void SetPcFieldsReader(PcFieldsReader reader) { m_pcFields = std::move(reader); }

    void Edit();
    // What the v1 gateway `mac` answered to Edit's question. Acted on only while it is the
    // selected row's gateway; no answer is said whatever the selection.
    void OnV1Access(const MacAddress& mac, V1Access access);
    void OpenV1ParameterDialog();
    void WebPage();
    // Opens "http://" + address in the system's browser. Only a dotted IPv4 address is accepted.
    void OpenWebAddress(const QString& address);

private:
    void NothingSelected(const QString& text);
    // When the gateway's MAC address answered with different values on different adapters, asks
    // whether to go on with what its own adapter heard. True to go on.
    bool ConfirmDisagreeing(const GatewayRecord& record);

    CQuarnelView& m_view;
    GatewayList& m_list;
    Prompter& m_prompter;
    UrlOpener& m_urlOpener;
    ConfigDialogHooks m_hooks;
    QPointer<QWidget> m_dialogParent;
    PcFieldsReader m_pcFields;
};

} // namespace quarnel
