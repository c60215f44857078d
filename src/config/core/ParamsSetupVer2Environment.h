#pragma once

#include "device/ComProtocolVer2.h"

#include <functional>
#include <string>
#include <vector>

namespace quarnel {

class DialogFrameSink;
class ParamsSetupVer2Dialogs;
class Prompter;

// What the view hands the v2 parameter dialog when it opens it.
struct ParamsSetupVer2Environment
{
    // The dialog's own copy of the view's protocol object, sending from the chosen adapter.
    ComProtocolVer2 protocol;
    // The chosen adapter's netmask and default gateway; "0.0.0.0" each without an adapter.
    std::string pcNetmask = "0.0.0.0";
    std::string pcGateway = "0.0.0.0";
    // This PC's DNS servers, asked when the fields are filled.
    std::function<std::vector<std::string>()> pcDnsServers;
    // The view's "open web address" (a dotted IPv4 address).
    std::function<void(const std::string& address)> openWebAddress;
    // The view's ActiveDialogWindow: the dialog registers itself while it is open and puts back
    // what it found when it closes.
    std::function<DialogFrameSink*()> activeDialog;
    std::function<void(DialogFrameSink*)> setActiveDialog;
    // Message boxes; required.
    Prompter* prompter = nullptr;
    // The access-code and change-password dialogs; none: the real ones, over this dialog.
    ParamsSetupVer2Dialogs* dialogs = nullptr;
};

} // namespace quarnel
