/*
 * Turns checked v2 dialog fields into wire parameters and lays parameters over a gateway record
 * for sending.
 */
#include "config/core/V2Parameters.h"

#include "device/GatewayRecordV2.h"
#include "device/Ipv4Address.h"
#include "device/ParameterElements.h"

namespace quarnel {

V2SaveCheck CheckV2Save(ParamsVer2Fields fields)
{
    // Trimmed before SaveProblems, so the checks see exactly what will be sent; the fields come by
    // value, so the caller's copy is unchanged.
    fields.description = TrimTrailingSpace(fields.description);
    fields.hostname = TrimTrailingSpace(fields.hostname);
    fields.domain = TrimTrailingSpace(fields.domain);

    V2SaveCheck check;
    check.problems = SaveProblems(fields);
    if (!check.problems.empty()) {
        return check;
    }
    // The checks passed every address of a group that is sent; the fields of the others are
    // empty or go nowhere, and an empty second DNS server means none.
    const auto address = [](const std::string& text) { return ParseIpv4Address(text).value_or(0); };
    V2Parameters parameters;
    parameters.description = std::move(fields.description);
    parameters.hostname = std::move(fields.hostname);
    parameters.domain = std::move(fields.domain);
    parameters.regAddress = std::move(fields.regAddress);
    // The dereference relies on SaveProblems having accepted the port, since the function returns
    // before this point whenever any check failed.
    parameters.port = *ParsePort(fields.port, V2_PORT_MIN);
    // Only mode 0 means DHCP, and likewise automatic DNS below; any other mode value selects the
    // fixed values.
    parameters.dhcp = fields.addressMode == 0;
    parameters.ip = address(fields.ip);
    parameters.netmask = address(fields.netmask);
    parameters.gateway = address(fields.gateway);
    parameters.autoDns = fields.dnsMode == 0;
    parameters.dns1 = address(fields.dns1);
    parameters.dns2 = address(fields.dns2);
    check.parameters = std::move(parameters);
    return check;
}

GatewayRecordV2 WithParameters(const GatewayRecordV2& gateway, const V2Parameters& parameters)
{
    // Everything the parameters do not cover stays as the gateway's record holds it.
    GatewayRecordV2 copy = gateway;
    copy.m_description = parameters.description;
    copy.m_hostname = parameters.hostname;
    copy.m_domain = parameters.domain;
    copy.m_staticIp = parameters.ip;
    copy.m_staticNetmask = parameters.netmask;
    copy.m_staticGateway = parameters.gateway;
    copy.SetDhcp(parameters.dhcp);
    copy.SetAutoDns(parameters.autoDns);
    copy.m_port = parameters.port;
    // The registration text is parsed into the copy's own fields.
    ParseRegAddressText(copy, parameters.regAddress);
    copy.m_dns1 = parameters.dns1;
    copy.m_dns2 = parameters.dns2;
    return copy;
}

} // namespace quarnel
