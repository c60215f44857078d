#include "shell/ConfigDialogWiring.h"

namespace quarnel {

ConfigDialogHooks MakeConfigDialogHooks(CQuarnelView& /*view*/, DeviceActions& /*actions*/,
                                        QWidget* /*dialogParent*/)
{
    // The configuration dialogs plug in here as they arrive.
    return {};
}

} // namespace quarnel
