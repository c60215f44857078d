#include "shell/ConfigDialogWiring.h"

#include "shell/ParamsSetupVer2Opener.h"
#include "discovery/ui/DeviceActions.h"

namespace quarnel {

ConfigDialogHooks MakeConfigDialogHooks(CQuarnelView& view, DeviceActions& actions, QWidget* /*dialogParent*/)
{
    ConfigDialogHooks hooks;
    hooks.openV2 = [&view, &actions](QWidget* parent, ComServerVer2& record) {
        return OpenParamsSetupVer2(parent, record, view,
                                   [&actions](const QString& address) { actions.OpenWebAddress(address); });
    };
    // The v1 log-in and parameter dialogs plug in here when they arrive.
    return hooks;
}

} // namespace quarnel
