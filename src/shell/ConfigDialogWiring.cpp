/*
 * Builds the hooks the edit action calls to open configuration dialogs. A v2 gateway goes to
 * OpenParamsSetupVer2, with web addresses passed to DeviceActions, while the three v1 hooks share
 * one V1Configuration. The view and actions are captured by reference, so both must outlive the
 * hooks.
 */
#include "shell/ConfigDialogWiring.h"

#include "config/ui/V1DialogOpeners.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/ui/DeviceActions.h"
#include "shell/ParamsSetupVer2Opener.h"

#include <memory>

namespace quarnel {

ConfigDialogHooks MakeConfigDialogHooks(CQuarnelView& view, DeviceActions& actions, QWidget* /*dialogParent*/)
{
    ConfigDialogHooks hooks;
    hooks.openV2 = [&view, &actions](QWidget* parent, GatewayRecordV2& record) {
        return OpenParamsSetupVer2(parent, record, view,
                                   [&actions](const QString& address) { actions.OpenWebAddress(address); });
    };
    // Held by shared_ptr, so every copy of the v1 hooks works on this one object.
    const auto v1 = std::make_shared<V1Configuration>(view);
    hooks.askV1Access = [v1](const MacAddress& mac, std::function<void(V1Access)> answered) {
        v1->Ask(mac, std::move(answered));
    };
    hooks.openV1Login = [v1](QWidget* parent, const QString& macText) { return v1->OpenLogin(parent, macText); };
    hooks.openV1Parameters = [v1](QWidget* parent, const V1ParameterDialogInput& input) {
        return v1->OpenParameters(parent, input);
    };
    return hooks;
}

} // namespace quarnel
