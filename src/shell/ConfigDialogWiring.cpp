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
    hooks.askV1Access = [question = std::make_shared<V1AccessQuestion>(view)](
                            const MacAddress& mac, std::function<void(V1Access)> answered) {
        question->Ask(mac, std::move(answered));
    };
    hooks.openV1Login = [&view](QWidget* parent, const QString& macText) {
        return OpenV1Login(parent, view, macText);
    };
    hooks.openV1Parameters = [&view](QWidget* parent, const V1ParameterDialogInput& input) {
        return OpenV1Parameters(parent, view, input);
    };
    return hooks;
}

} // namespace quarnel
