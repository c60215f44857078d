#pragma once

#include "device/AdapterInfo.h"
#include "discovery/core/GatewayLink.h"

#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class FrameContext;
class GatewayRecord;

// How long a request waits for its answer before the user hears there is none.
inline constexpr int NO_ANSWER_TIMEOUT_MS = 3000;

// What a configuration dialog needs of the program's network side besides its gateway's frames:
// the adapter its gateway is reached through, the key slots and nonces of the secure frames, the
// PC's DNS servers, and whether the firewall went unchecked (the no-answer message then says so).
class ConfigurationLink : public GatewayLink
{
public:
    // The adapter requests to `record`'s gateway go out on; without a record, the chosen one.
    // None when there is no adapter to send through.
    virtual std::optional<AdapterInfo> AdapterFor(const GatewayRecord* record) const = 0;
    virtual FrameContext& SecureFrames() = 0;
    // The PC's IPv4 DNS servers, read now; empty when the system cannot say.
    virtual std::vector<std::string> DnsServers() const = 0;
    virtual bool IsFirewallUnchecked() const = 0;

protected:
    ConfigurationLink() = default;
    ConfigurationLink(const ConfigurationLink&) = default;
    ConfigurationLink& operator=(const ConfigurationLink&) = default;
};

} // namespace quarnel
