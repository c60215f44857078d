#pragma once

#include "device/ComProtocolVer2.h"

#include <functional>
#include <string>
#include <vector>

namespace quarnel {

class CQuarnelView;
class DialogFrameSink;
class ParamsSetupVer2Dialogs;
class Prompter;

// What belongs here: everything the v2 parameter dialog and its logic are given from outside the
// dialog when it opens (protocol, the PC's network, the view's hooks, prompts, sub-dialogs).
struct ParamsSetupVer2Environment
{
    // The dialog's own copy of the view's protocol object, sending from the chosen adapter. It shares
    // the view's frame context, so the dialog's nonces continue the view's sequence.
    ComProtocolVer2 protocol;
    // The chosen adapter's netmask and default gateway; "0.0.0.0" each without an adapter.
    std::string pcNetmask = "0.0.0.0";
    std::string pcGateway = "0.0.0.0";
    // This PC's DNS servers in the system's order (dotted texts), asked when the fields are
    // filled; empty or unset when unknown.
    std::function<std::vector<std::string>()> pcDnsServers;
    // The view's "open web address" (a dotted IPv4 address).
    std::function<void(const std::string& address)> openWebAddress;
    // The view's ActiveDialogWindow: the dialog registers itself while it is open and puts back
    // what it found when it closes. Only the widgets use these.
    std::function<DialogFrameSink*()> activeDialog;
    std::function<void(DialogFrameSink*)> setActiveDialog;
    // Message boxes; required.
    Prompter* prompter = nullptr;
    // The access-code and change-password dialogs. The logic requires them; the widgets put the
    // real ones, over the dialog, in place of none.
    ParamsSetupVer2Dialogs* dialogs = nullptr;
};

// What the view hands the v2 parameter logic: a copy of the view's protocol object sending from
// the adapter `record` answered on (without a record: the chosen adapter), the adapter's netmask
// and gateway ("0.0.0.0" each without one), the PC's DNS servers, and the view's active-dialog
// slot. The web opener, the prompter and the sub-dialogs are left for the caller.
ParamsSetupVer2Environment ParamsSetupVer2EnvironmentFromView(CQuarnelView& view,
                                                              const GatewayRecord* record = nullptr);

} // namespace quarnel
