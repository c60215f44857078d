/*
 * Builds the v2 parameter environment from the program's link: the link, its secure frames, the
 * adapter's netmask and gateway when one is found, and a DNS lookup.
 */
#include "config/core/ParamsSetupVer2Environment.h"

#include "discovery/core/ConfigurationLink.h"

namespace quarnel {

ParamsSetupVer2Environment ParamsSetupVer2EnvironmentFromView(ConfigurationLink& link, const GatewayRecord* record)
{
    ParamsSetupVer2Environment environment;
    environment.link = &link;
    environment.frames = &link.SecureFrames();
    if (const std::optional<AdapterInfo> adapter = link.AdapterFor(record)) {
        environment.pcNetmask = adapter->netmask;
        environment.pcGateway = adapter->gateway;
    }
    // The lambda holds the link by reference, so the link must outlive the environment; the
    // servers are read at each call.
    environment.pcDnsServers = [&link] { return link.DnsServers(); };
    return environment;
}

} // namespace quarnel
