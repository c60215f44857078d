#include "config/core/ParamsSetupVer2Environment.h"

#include "discovery/core/CQuarnelView.h"

namespace quarnel {

ParamsSetupVer2Environment ParamsSetupVer2EnvironmentFromView(CQuarnelView& view, const GatewayRecord* record)
{
    ParamsSetupVer2Environment environment;
    environment.protocol = view.Protocol();
    environment.protocol.SetSender(&view.Sender());
    if (const std::optional<AdapterInfo> adapter =
            record != nullptr ? view.AdapterForDevice(DeviceKey(*record)) : view.GetChosenAdapter()) {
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
    environment.activeDialog = [&view] { return view.ActiveDialogWindow(); };
    environment.setActiveDialog = [&view](DialogFrameSink* dialog) { view.SetActiveDialogWindow(dialog); };
    return environment;
}

} // namespace quarnel
