#include "config/core/ParamsSetupVer2Logic.h"

#include "config/core/ParamsSetupVer2Dialogs.h"
#include "config/core/ParamsSetupVer2Form.h"
#include "device/GatewayRecordV2.h"
#include "device/Ipv4Address.h"
#include "discovery/core/Prompter.h"
#include "protocol/SecretWipe.h"
#include "texts/ParamsVer2Texts.h"
#include "texts/SessionTexts.h"

#include <QString>

namespace quarnel {

ParamsSetupVer2Logic::ParamsSetupVer2Logic(const GatewayRecordV2& record, ParamsSetupVer2Form& form,
                                           ParamsSetupVer2Environment environment)
    : m_record(record), m_form(form), m_env(std::move(environment)),
      m_session(record, *m_env.frames, m_env.retry)
{
    m_driver = std::make_unique<SessionDriver>(*m_env.link, m_session,
                                               [this](const SessionEvent& event) { OnEvent(event); });
}

ParamsSetupVer2Logic::~ParamsSetupVer2Logic() = default;

void ParamsSetupVer2Logic::Open()
{
    if (!IsOpen()) {
        return;
    }
    m_step = Step::Opening;
    m_session.Open(m_driver->Now());
    m_driver->Pump();
}

void ParamsSetupVer2Logic::OnEvent(const SessionEvent& event)
{
    switch (event.kind) {
    case SessionEventKind::FieldsLoaded:
        FillFields();
        break;
    case SessionEventKind::AccessCodeNeeded:
        AskAccessCode();
        break;
    case SessionEventKind::Done:
        // A password change succeeds in silence and leaves the dialog open.
        if (m_step == Step::Saving) {
            Finish(true);
        }
        break;
    case SessionEventKind::NoAnswer:
        OnNoAnswer();
        break;
    case SessionEventKind::LateAnswer:
        // The gateway answered: a no-answer message still open would now be wrong.
        WithdrawNoReply();
        break;
    default:
        Show(event);
        break;
    }
}

void ParamsSetupVer2Logic::AskAccessCode()
{
    // Events wait while the small dialog is open: a wrong code asks again only after this returns.
    std::optional<std::string> code = m_env.dialogs->EnterAccessCode();
    const bool given = code.has_value();
    m_session.AnswerAccessCode(std::move(code));
    m_driver->Pump();
    if (!given) {
        Finish(false);
    }
}

void ParamsSetupVer2Logic::FillFields()
{
    m_fields = m_session.Fields();

    const std::vector<std::string> servers =
        m_env.pcDnsServers ? m_env.pcDnsServers() : std::vector<std::string>{};
    m_pcDns1 = servers.empty() ? std::string() : servers[0];
    m_pcDns2 = servers.size() < 2 ? std::string() : servers[1];

    m_filled = true;

    const QString hint = QString::fromUtf8(texts::kHostnameHintFormat)
                             .arg(HOSTNAME_MAX_LENGTH)
                             .arg(QString::fromLatin1(DefaultHostnameSuffix(m_record.m_mac.data())));
    m_form.SetHostnameHint(hint.toStdString());
    m_form.ShowFields(m_fields);
}

void ParamsSetupVer2Logic::OnNoAnswer()
{
    // The opening and the password change never told of a missing answer; one open no-answer
    // message says it all. It asks nothing, so it stays open while the answers go on coming.
    if ((m_step != Step::Saving && m_step != Step::Fetching) || m_env.prompter->IsShowing(m_noReply)) {
        return;
    }
    PromptMessage message;
    message.text = QString::fromUtf8(texts::kNoReply);
    message.caption = QString::fromUtf8(texts::kNoReplyCaption);
    m_noReply = m_env.prompter->Post(message);
}

void ParamsSetupVer2Logic::WithdrawNoReply()
{
    m_env.prompter->Withdraw(std::exchange(m_noReply, PromptHandle{}));
}

void ParamsSetupVer2Logic::OnOk()
{
    if (!IsOpen()) {
        return;
    }
    // Until the gateway's values are shown the fields are empty: saving them would wipe the
    // gateway's settings, so OK asks for them again instead.
    if (!m_filled) {
        m_step = Step::Fetching;
        m_session.Open(m_driver->Now());
        m_driver->Pump();
        return;
    }
    m_fields = m_form.ReadFields();
    // A refused OK sends nothing, so what runs (a password change, say) keeps its step.
    if (m_session.Save(m_fields, m_driver->Now())) {
        m_step = Step::Saving;
    }
    m_driver->Pump();
}

void ParamsSetupVer2Logic::OnCancel()
{
    Finish(false);
}

void ParamsSetupVer2Logic::OnAddressLikePc()
{
    const ParamsVer2Fields current = m_form.ReadFields();
    m_form.SetAddressTexts(AddressLikePc(current.ip, m_env.pcNetmask, m_env.pcGateway));
}

void ParamsSetupVer2Logic::OnDnsLikePc()
{
    m_form.SetDnsTexts(m_pcDns1, m_pcDns2);
}

void ParamsSetupVer2Logic::OnWebPage()
{
    const ParamsVer2Fields current = m_form.ReadFields();
    const std::string address = current.addressMode == 1 ? current.ip : Ipv4Text(m_record.m_ip);
    if (m_env.openWebAddress) {
        m_env.openWebAddress(address);
    }
}

void ParamsSetupVer2Logic::OnChangePassword()
{
    // The dialog may have finished while the password dialog was open (a save acknowledged).
    std::optional<std::string> password = m_env.dialogs->ChangePassword();
    if (!password || !IsOpen()) {
        if (password) {
            SecretWipe(*password);
        }
        return;
    }
    m_step = Step::ChangingPassword;
    m_session.ChangePassword(std::move(*password), m_driver->Now());
    m_driver->Pump();
}

void ParamsSetupVer2Logic::OnResetDevice()
{
    Show(texts::kResetText, texts::kResetCaption);
}

void ParamsSetupVer2Logic::Show(const SessionEvent& event)
{
    for (const SessionMessage& message : RenderSessionNotes(event)) {
        PromptMessage prompt;
        prompt.text = QString::fromStdString(message.text);
        prompt.caption = QString::fromStdString(message.caption);
        prompt.icon = message.icon;
        m_env.prompter->Show(prompt);
    }
}

void ParamsSetupVer2Logic::Show(const char* text, const char* caption)
{
    PromptMessage message;
    message.text = QString::fromUtf8(text);
    if (caption != nullptr) {
        message.caption = QString::fromUtf8(caption);
    }
    m_env.prompter->Show(message);
}

void ParamsSetupVer2Logic::Finish(bool accepted)
{
    if (!IsOpen()) {
        return;
    }
    m_session.Cancel();
    WithdrawNoReply();
    // The gateway's frames go back to whoever had them before this dialog.
    m_driver.reset();
    m_form.Finish(accepted);
}

} // namespace quarnel
