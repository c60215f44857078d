#include "shell/ParamsSetupVer2Opener.h"

#include "config/ui/CParamsSetupVer2.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/ui/MessageBoxPrompter.h"

namespace quarnel {

ParamsSetupVer2Environment
ParamsSetupVer2EnvironmentFromView(CQuarnelView& view,
                                   std::function<void(const QString& address)> openWebAddress)
{
    ParamsSetupVer2Environment environment;
    environment.protocol = view.Protocol();
    environment.protocol.SetSender(&view.Sender());
    if (const std::optional<AdapterInfo> adapter = view.GetChosenAdapter()) {
        environment.protocol.SetAdapter(*adapter);
        environment.pcNetmask = adapter->netmask;
        environment.pcGateway = adapter->gateway;
    }
    environment.pcDnsServers = [&view] {
        std::vector<std::string> servers;
        for (const QString& server : view.PcDnsServers()) {
            servers.push_back(server.toStdString());
        }
        return servers;
    };
    environment.openWebAddress = [open = std::move(openWebAddress)](const std::string& address) {
        if (open) {
            open(QString::fromStdString(address));
        }
    };
    environment.activeDialog = [&view] { return view.ActiveDialogWindow(); };
    environment.setActiveDialog = [&view](DialogFrameSink* dialog) { view.SetActiveDialogWindow(dialog); };
    return environment;
}

bool OpenParamsSetupVer2(QWidget* parent, ComServerVer2& record, CQuarnelView& view,
                         std::function<void(const QString& address)> openWebAddress)
{
    MessageBoxPrompter prompter;
    ParamsSetupVer2Environment environment =
        ParamsSetupVer2EnvironmentFromView(view, std::move(openWebAddress));
    environment.prompter = &prompter;
    CParamsSetupVer2 dialog(record, std::move(environment), parent);
    prompter.SetParent(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quarnel
