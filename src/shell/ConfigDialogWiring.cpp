#include "shell/ConfigDialogWiring.h"

#include "config/ParamsSetupVer2Opener.h"
#include "discovery/ui/DeviceActions.h"

namespace quarnel {

ConfigDialogHooks MakeConfigDialogHooks(CQuarnelView& view, DeviceActions& actions, QWidget* /*dialogParent*/)
{
    // The configuration dialogs plug in here as they arrive.
    ConfigDialogHooks hooks;
    hooks.openV2 = [&view, &actions](QWidget* parent, ComServerVer2& record) {
        return OpenParamsSetupVer2(parent, record, view,
                                   [&actions](const QString& address) { actions.OpenWebAddress(address); });
    };
    return hooks;
}

} // namespace quarnel
