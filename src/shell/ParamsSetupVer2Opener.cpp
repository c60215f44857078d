/*
 * Runs the v2 parameter dialog modally, with an environment built from the view, a message-box
 * prompter, and a web-address callback that does nothing when no function is given.
 */
#include "shell/ParamsSetupVer2Opener.h"

#include "config/ui/CParamsSetupVer2.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/ui/MessageBoxPrompter.h"

namespace quarnel {

bool OpenParamsSetupVer2(QWidget* parent, GatewayRecordV2& record, CQuarnelView& view,
                         std::function<void(const QString& address)> openWebAddress)
{
    MessageBoxPrompter prompter;
    ParamsSetupVer2Environment environment = ParamsSetupVer2EnvironmentFromView(view, &record);
    environment.openWebAddress = [open = std::move(openWebAddress)](const std::string& address) {
        if (open) {
            open(QString::fromStdString(address));
        }
    };
    environment.prompter = &prompter;
    CParamsSetupVer2 dialog(record, std::move(environment), parent);
    // The prompter can take the dialog as its parent only once the dialog exists, and from then on
    // its boxes open over the dialog.
    prompter.SetParent(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quarnel
