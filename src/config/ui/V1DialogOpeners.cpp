#include "config/ui/V1DialogOpeners.h"

#include "config/core/V1DialogHost.h"
#include "protocol/SecretWipe.h"
#include "config/ui/CChangeQNParamsDlg.h"
#include "config/ui/CSendPassword.h"
#include "discovery/ui/ConfigDialogHooks.h"

namespace quarnel {

bool OpenV1Login(QWidget* parent, CQuarnelView& view, const QString& macText)
{
    ViewV1DialogHost host(view);
    CSendPassword dialog({&host, nullptr, nullptr}, macText.toStdString(), parent);
    const bool loggedIn = dialog.exec() == QDialog::Accepted;
    // Opened from the view, the log-in only opens the gateway; its password is not needed.
    std::string password = dialog.TakePassword();
    SecretWipe(password);
    return loggedIn;
}

bool OpenV1Parameters(QWidget* parent, CQuarnelView& view, const V1ParameterDialogInput& input)
{
    ChangeQNParamsInput values;
    values.description = input.description;
    values.ip = input.ipText;
    values.netmask = input.netmaskText;
    values.gateway = input.gatewayText;
    values.macText = input.macText;
    values.port = input.port;
    values.pcNetmask = input.pcNetmask.toStdString();
    values.pcGateway = input.pcGateway.toStdString();
    ViewV1DialogHost host(view);
    CChangeQNParamsDlg dialog({&host, nullptr, nullptr}, std::move(values), parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quarnel
