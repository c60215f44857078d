#pragma once

#include "discovery/ui/ConfigDialogHooks.h"

namespace quarnel {

class CQuarnelView;
class DeviceActions;

// The configuration dialogs the edit action opens, bound to the view they work with.
ConfigDialogHooks MakeConfigDialogHooks(CQuarnelView& view, DeviceActions& actions, QWidget* dialogParent);

} // namespace quarnel
