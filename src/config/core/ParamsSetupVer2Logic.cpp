#include "config/core/ParamsSetupVer2Logic.h"

#include "config/core/ParamsSetupVer2Dialogs.h"
#include "config/core/ParamsSetupVer2Form.h"
#include "config/core/ParamsVer2Texts.h"
#include "device/Ipv4Address.h"
#include "device/ParameterElements.h"
#include "discovery/core/Prompter.h"
#include "protocol/PasswordHash.h"
#include "protocol/SecretWipe.h"

#include <algorithm>
#include <chrono>
#include <QString>

namespace quarnel {
namespace {

constexpr std::chrono::milliseconds kReplyTimeout{ParamsSetupVer2Logic::REPLY_TIMEOUT_MS};

} // namespace

ParamsVer2Fields GatewayFields(const GatewayRecordV2& record)
{
    ParamsVer2Fields fields;
    fields.description = record.m_description;
    fields.hostname = record.m_hostname;
    fields.domain = record.m_domain;
    fields.regAddress = record.GetRegAddressText();
    fields.port = std::to_string(record.m_port);
    fields.ip = record.GetStaticIpText();
    fields.netmask = record.GetStaticNetmaskText();
    fields.gateway = record.GetStaticGatewayText();
    fields.dns1 = record.GetDns1Text();
    fields.dns2 = record.GetDns2Text();
    fields.addressMode = record.UsesDhcp() ? 0 : 1;
    fields.dnsMode = record.UsesAutoDns() ? 0 : 1;
    return fields;
}

ParamsSetupVer2Logic::ParamsSetupVer2Logic(GatewayRecordV2& record, ParamsSetupVer2Form& form,
                                           ParamsSetupVer2Environment environment)
    : m_record(record), m_form(form), m_env(std::move(environment))
{
}

ParamsSetupVer2Logic::~ParamsSetupVer2Logic()
{
    m_form.StopReplyTimer();
    SecretWipe(m_knownHash.data(), m_knownHash.size());
    SecretWipe(m_session.sessionKey.data(), m_session.sessionKey.size());
    ForgetPendingPassword();
}

void ParamsSetupVer2Logic::Open()
{
    RequestSession();
    m_state = ExchangeState::Opening;
}

void ParamsSetupVer2Logic::OnV2Frame(const uint8_t* frame, size_t count)
{
    m_form.StopReplyTimer();
    if (m_finished || frame == nullptr || count < V2_HEADER_LENGTH) {
        return;
    }
    size_t consumed = 0;
    const V2Header header = ParseV2Header(frame, count, consumed);
    if (header.mac != m_record.m_mac) {
        return;
    }
    // The gateway answered: a no-answer message still open would now be wrong.
    WithdrawNoReply();
    // The payload is what the header declares, as far as it arrived.
    const size_t payloadLength = std::min<size_t>(header.payloadLength, count - V2_HEADER_LENGTH);
    switch (header.command) {
    case V2_SESSION_REPLY:
        OnSessionReply(frame + V2_HEADER_LENGTH, payloadLength);
        break;
    case V2_ACK:
        OnAck();
        break;
    case V2_NAK:
        OnNak();
        break;
    default:
        break;
    }
}

void ParamsSetupVer2Logic::OnOtherDatagram()
{
    m_form.StopReplyTimer();
}

void ParamsSetupVer2Logic::OnReplyTimerExpired()
{
    m_form.StopReplyTimer();
    // One open no-answer message says it all; a closed dialog has nothing left to wait for.
    if (m_finished || m_noReplyShowing) {
        return;
    }
    m_noReplyShowing = true;
    m_noReplyWithdrawn = false;
    Show(texts::kNoReply, texts::kNoReplyCaption);
    m_noReplyShowing = false;
}

void ParamsSetupVer2Logic::WithdrawNoReply()
{
    if (m_noReplyShowing && !m_noReplyWithdrawn) {
        m_noReplyWithdrawn = true;
        m_env.prompter->Withdraw(
            {QString::fromUtf8(texts::kNoReply), QString::fromUtf8(texts::kNoReplyCaption)});
    }
}

void ParamsSetupVer2Logic::OnSessionReply(const uint8_t* payload, size_t length)
{
    if (m_state != ExchangeState::Opening && m_state != ExchangeState::SaveRequested &&
        m_state != ExchangeState::PasswordChangeRequested) {
        return;
    }
    // A cut reply carries no usable key or session value: it is ignored like a foreign frame.
    if (!ParseV2SessionReply(payload, length, m_session)) {
        return;
    }
    switch (m_state) {
    case ExchangeState::Opening:
        // A second reply while the access code is being asked for only refreshes the session;
        // the loop that is already running finishes the opening.
        if (m_checkingAccessCode) {
            return;
        }
        if (!m_session.HasPassword()) {
            FillFields();
            m_state = ExchangeState::Ready;
        } else {
            CheckAccessCode();
        }
        break;
    case ExchangeState::SaveRequested:
        SendParameterSet();
        m_state = ExchangeState::Ready;
        break;
    case ExchangeState::PasswordChangeRequested: {
        // Clears the gateway's encryption keys before its password changes.
        const std::array<uint8_t, V2_KEY_SET_LENGTH> noKeys{};
        SendSecure(V2_SET_KEYS, noKeys.data(), noKeys.size());
        break;
    }
    default:
        break;
    }
}

void ParamsSetupVer2Logic::OnAck()
{
    switch (m_state) {
    case ExchangeState::Ready:
        m_form.StopReplyTimer();
        Finish(true);
        break;
    case ExchangeState::PasswordChangeRequested: {
        // Still keyed with the old password: the gateway knows no other yet.
        std::array<uint8_t, PASSWORD_HASH_SIZE> newHash{};
        PasswordHash(m_pendingPassword, newHash.data());
        SendSecure(V2_SET_PASSWORD, newHash.data(), newHash.size());
        SecretWipe(newHash.data(), newHash.size());
        m_state = ExchangeState::PasswordSent;
        break;
    }
    case ExchangeState::PasswordSent:
        PasswordHash(m_pendingPassword, m_knownHash.data());
        ForgetPendingPassword();
        m_state = ExchangeState::Idle;
        break;
    default:
        break;
    }
}

void ParamsSetupVer2Logic::OnNak()
{
    switch (m_state) {
    case ExchangeState::SaveRequested:
    case ExchangeState::Ready:
        Show(texts::kSaveRefused);
        break;
    case ExchangeState::PasswordSent:
        ForgetPendingPassword();
        m_state = ExchangeState::Idle;
        Show(texts::kPasswordRefused);
        break;
    case ExchangeState::PasswordChangeRequested:
        ForgetPendingPassword();
        m_state = ExchangeState::Idle;
        Show(texts::kKeyResetRefused);
        break;
    default:
        break;
    }
}

bool ParamsSetupVer2Logic::AccessCodeMatches() const
{
    return std::equal(m_session.passwordCheck.begin(), m_session.passwordCheck.end(),
                      m_knownHash.begin() + PASSWORD_HASH_CHECK_OFFSET);
}

void ParamsSetupVer2Logic::CheckAccessCode()
{
    m_checkingAccessCode = true;
    while (!AccessCodeMatches()) {
        std::optional<std::string> code = m_env.dialogs->EnterAccessCode();
        if (!code) {
            m_checkingAccessCode = false;
            Finish(false);
            return;
        }
        PasswordHash(*code, m_knownHash.data());
        SecretWipe(*code);
        if (!AccessCodeMatches()) {
            Show(texts::kWrongCode, texts::kWrongCodeCaption);
        }
        if (m_finished) {
            break;
        }
    }
    m_checkingAccessCode = false;
    if (m_finished || m_state != ExchangeState::Opening) {
        return;
    }
    FillFields();
    m_state = ExchangeState::Ready;
}

void ParamsSetupVer2Logic::FillFields()
{
    m_fields = GatewayFields(m_record);

    const std::vector<std::string> servers =
        m_env.pcDnsServers ? m_env.pcDnsServers() : std::vector<std::string>{};
    m_pcDns1 = servers.empty() ? std::string() : servers[0];
    m_pcDns2 = servers.size() < 2 ? std::string() : servers[1];

    m_filled = true;
    const QString hint = QString::fromUtf8(texts::kHostnameHintFormat)
                             .arg(QString::fromLatin1(DefaultHostnameSuffix(m_record.m_mac.data())));
    m_form.SetHostnameHint(hint.toStdString());
    m_form.ShowFields(m_fields);
}

void ParamsSetupVer2Logic::OnOk()
{
    // Until the gateway's values are shown the fields are empty: saving them would wipe the
    // gateway's settings, so OK asks for them again instead.
    if (!m_filled) {
        RequestSession();
        m_state = ExchangeState::Opening;
        m_form.StartReplyTimer(kReplyTimeout);
        return;
    }
    m_fields = m_form.ReadFields();
    m_fields.description = TrimTrailingSpace(m_fields.description);
    m_fields.hostname = TrimTrailingSpace(m_fields.hostname);
    m_fields.domain = TrimTrailingSpace(m_fields.domain);

    const std::vector<const char*> problems = SaveProblems(m_fields);
    for (const char* problem : problems) {
        Show(problem);
    }
    if (!problems.empty()) {
        return;
    }
    m_port = *ParsePortText(m_fields.port);
    RequestSession();
    m_state = ExchangeState::SaveRequested;
    m_form.StartReplyTimer(kReplyTimeout);
}

void ParamsSetupVer2Logic::SendParameterSet()
{
    // OK checked every address of a group that is sent; the fields of the others are empty and
    // go nowhere, and an empty second DNS server means none.
    GatewayRecordV2 copy = m_record;
    copy.m_description = m_fields.description;
    copy.m_hostname = m_fields.hostname;
    copy.m_domain = m_fields.domain;
    copy.m_staticIp = ParseIpv4Address(m_fields.ip).value_or(0);
    copy.m_staticNetmask = ParseIpv4Address(m_fields.netmask).value_or(0);
    copy.m_staticGateway = ParseIpv4Address(m_fields.gateway).value_or(0);
    copy.SetDhcp(m_fields.addressMode == 0);
    copy.SetAutoDns(m_fields.dnsMode == 0);
    copy.m_port = m_port;
    ParseRegAddressText(copy, m_fields.regAddress);
    copy.m_dns1 = ParseIpv4Address(m_fields.dns1).value_or(0);
    copy.m_dns2 = ParseIpv4Address(m_fields.dns2).value_or(0);

    m_record.m_passwordCheck = m_session.PasswordCheckValue();
    m_record.m_keyCheck = m_session.keyCheck;

    V2KeyChoice key = ChooseV2Key(m_knownHash, m_session);
    m_form.StartReplyTimer(kReplyTimeout);
    m_env.protocol.SendParameterSet(copy, key.key.data(), key.slot, m_session.sessionValue);
    SecretWipe(key.key.data(), key.key.size());
}

void ParamsSetupVer2Logic::SendSecure(uint16_t command, const uint8_t* data, size_t length)
{
    V2KeyChoice key = ChooseV2Key(m_knownHash, m_session);
    m_env.protocol.SendSecure(command, &key.slot, 1, data, length, key.slot, &m_record.m_mac, key.key.data(),
                              m_session.sessionValue);
    SecretWipe(key.key.data(), key.key.size());
}

void ParamsSetupVer2Logic::RequestSession()
{
    m_env.protocol.SendSessionRequest(m_record.m_mac);
}

void ParamsSetupVer2Logic::OnCancel()
{
    m_form.StopReplyTimer();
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
    std::optional<std::string> password = m_env.dialogs->ChangePassword();
    if (!password) {
        return;
    }
    ForgetPendingPassword();
    m_pendingPassword = std::move(*password);
    m_state = ExchangeState::PasswordChangeRequested;
    RequestSession();
}

void ParamsSetupVer2Logic::OnResetDevice()
{
    Show(texts::kResetText, texts::kResetCaption);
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
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_form.StopReplyTimer();
    WithdrawNoReply();
    m_form.Finish(accepted);
}

void ParamsSetupVer2Logic::ForgetPendingPassword()
{
    SecretWipe(m_pendingPassword);
}

} // namespace quarnel
