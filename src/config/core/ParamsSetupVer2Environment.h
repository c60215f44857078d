#pragma once

#include "config/core/ConfigSession.h"
#include "device/GatewayRecordV2.h"

#include <functional>
#include <string>
#include <vector>

namespace quarnel {

class GatewayRecord;
class ConfigurationLink;
class FrameContext;
class GatewayLink;
class ParamsSetupVer2Dialogs;
class Prompter;

// What belongs here: everything the v2 parameter dialog and its logic are given from outside the
// dialog when it opens (the gateway's frames, the PC's network, the view's hooks, prompts,
// sub-dialogs).
struct ParamsSetupVer2Environment
{
    // The gateway's frames and the way to send it frames; required.
    GatewayLink* link = nullptr;
    // The key slots and nonces of the program's secure frames (the view's); required.
    FrameContext* frames = nullptr;
    // One silent resend of an unanswered request before the user is told there is no answer.
    RetryPolicy retry{1, 800};
    // The chosen adapter's netmask and default gateway; "0.0.0.0" each without an adapter.
    std::string pcNetmask = "0.0.0.0";
    std::string pcGateway = "0.0.0.0";
    // This PC's DNS servers in the system's order (dotted texts), asked when the fields are
    // filled; empty or unset when unknown.
    std::function<std::vector<std::string>()> pcDnsServers;
    // The view's "open web address" (a dotted IPv4 address).
    std::function<void(const std::string& address)> openWebAddress;
    // Message boxes; required.
    Prompter* prompter = nullptr;
    // The access-code and change-password dialogs. The logic requires them; the widgets put the
    // real ones, over the dialog, in place of none.
    ParamsSetupVer2Dialogs* dialogs = nullptr;
};

// What the program's link hands the v2 parameter logic: the link itself, its frame context, the
// netmask and gateway of the adapter `record` answered on (without a record: the chosen adapter;
// "0.0.0.0" each without one) and the PC's DNS servers. The web opener, the prompter and the
// sub-dialogs are left for the caller.
ParamsSetupVer2Environment ParamsSetupVer2EnvironmentFromView(ConfigurationLink& link,
                                                              const GatewayRecord* record = nullptr);

} // namespace quarnel
