#include "config/ui/V1DialogOpeners.h"

#include "config/core/SessionDriver.h"
#include "config/core/V1ConfigSession.h"
#include "config/core/V1DialogLink.h"
#include "config/ui/CChangeQNParamsDlg.h"
#include "config/ui/CLogInDialog.h"
#include "discovery/core/ConfigurationLink.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

bool OpenV1Login(QWidget* parent, ConfigurationLink& view, const QString& macText)
{
    CLogInDialog dialog({DesktopV1DialogLink(view), nullptr, nullptr}, macText.toStdString(), parent);
    const bool loggedIn = dialog.exec() == QDialog::Accepted;
    // Opened from the view, the log-in only opens the gateway; its password is not needed.
    std::string password = dialog.TakePassword();
    SecretWipe(password);
    return loggedIn;
}

bool OpenV1Parameters(QWidget* parent, ConfigurationLink& view, const V1ParameterDialogInput& input)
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
    CChangeQNParamsDlg dialog({DesktopV1DialogLink(view), nullptr, nullptr}, std::move(values), parent);
    return dialog.exec() == QDialog::Accepted;
}

struct V1AccessQuestion::Running
{
    Running(ConfigurationLink& view, const MacAddress& mac, std::function<void(SessionEventKind)> ended)
        : session(mac, DesktopV1DialogLink(view).policy),
          driver(view, session, [ended = std::move(ended)](const SessionEvent& event) {
              if (EndsStep(event.kind) || event.kind == SessionEventKind::PasswordNeeded) {
                  ended(event.kind);
              }
          })
    {}

    V1ConfigSession session;
    SessionDriver driver;
};

V1AccessQuestion::V1AccessQuestion(ConfigurationLink& view) : m_view(view)
{}

V1AccessQuestion::~V1AccessQuestion() = default;

void V1AccessQuestion::Ask(const MacAddress& mac, std::function<void(V1Access)> answered)
{
    m_running.reset();
    m_running =
        std::make_unique<Running>(m_view, mac, [this, answered = std::move(answered)](SessionEventKind kind) {
            // Ends the subscription before the dialogs open; the driver allows it from here.
            const std::function<void(V1Access)> callback = answered;
            m_running.reset();
            switch (kind) {
            case SessionEventKind::PasswordNeeded:
                callback(V1Access::LogInFirst);
                break;
            case SessionEventKind::Done:
                callback(V1Access::Open);
                break;
            case SessionEventKind::Refused:
                callback(V1Access::WrongPassword);
                break;
            default:
                callback(V1Access::NoAnswer);
                break;
            }
        });
    m_running->session.QueryLogin(m_running->driver.Now());
    m_running->driver.Pump();
}

} // namespace quarnel
