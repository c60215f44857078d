#include "config/core/ParamsSetupVer2Environment.h"

#include "device/ComProtocolVer2.h"
#include "discovery/core/CQuarnelView.h"

namespace quarnel {

ParamsSetupVer2Environment ParamsSetupVer2EnvironmentFromView(CQuarnelView& view, const GatewayRecord* record)
{
    ParamsSetupVer2Environment environment;
    environment.link = &view;
    environment.frames = &view.Protocol().Context();
    if (const std::optional<AdapterInfo> adapter =
            record != nullptr ? view.AdapterForDevice(KeyOf(*record)) : view.GetChosenAdapter()) {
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
    return environment;
}

} // namespace quarnel
