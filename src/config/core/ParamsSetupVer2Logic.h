#pragma once

#include "config/core/ParamsSetupVer2Environment.h"
#include "config/core/ParamsVer2Rules.h"
#include "device/ComProtocolVer2.h"
#include "device/GatewayRecordV2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

class ParamsSetupVer2Form;

// Where the v2 parameter dialog stands in its exchange with the gateway.
enum class ExchangeState
{
    Idle = 0,
    Opening = 1,
    SaveRequested = 2,
    Ready = 3,
    PasswordSent = 4,
    PasswordChangeRequested = 5,
};

// The fields as the dialog shows them once it is filled from the gateway's record.
ParamsVer2Fields GatewayFields(const GatewayRecordV2& record);

// The v2 parameter dialog without its widgets: the session request on opening, the access-code
// loop, the save checks, the secure parameter set, the password change and the replies that
// drive them. One object per dialog run.
class ParamsSetupVer2Logic final
{
public:
    static constexpr int REPLY_TIMEOUT_MS = 800;

    // `record` stays owned by the device table and `form` is the dialog window; both must outlive
    // this object. The environment's prompter and dialogs are required.
    ParamsSetupVer2Logic(GatewayRecordV2& record, ParamsSetupVer2Form& form,
                         ParamsSetupVer2Environment environment);
    ~ParamsSetupVer2Logic();
    ParamsSetupVer2Logic(const ParamsSetupVer2Logic&) = delete;
    ParamsSetupVer2Logic& operator=(const ParamsSetupVer2Logic&) = delete;

    // Asks the gateway for a session; the fields are filled when it answers.
    void Open();

    // A v2 frame for this dialog: the bytes after the magic F3 F5, valid during the call only.
    void OnV2Frame(const uint8_t* frame, size_t count);
    // Any other datagram handed to the dialog: it only stops the reply timer.
    void OnOtherDatagram();
    void OnReplyTimerExpired();

    void OnOk();
    void OnCancel();
    void OnAddressLikePc();
    void OnDnsLikePc();
    void OnWebPage();
    void OnChangePassword();
    void OnResetDevice();

    ExchangeState State() const { return m_state; }
    // True once the fields hold the gateway's values.
    bool Filled() const { return m_filled; }
    // The field texts last exchanged with the controls (the radio handlers restore from them).
    const ParamsVer2Fields& Fields() const { return m_fields; }

private:
    void OnSessionReply(const uint8_t* payload, size_t length);
    void OnAck();
    void OnNak();
    void CheckAccessCode();
    bool AccessCodeMatches() const;
    void FillFields();
    void SendParameterSet();
    void SendSecure(uint16_t command, const uint8_t* data, size_t length);
    void RequestSession();
    void Show(const char* text, const char* caption = nullptr);
    void Finish(bool accepted);
    void ForgetPendingPassword();
    void WithdrawNoReply();

    GatewayRecordV2& m_record;
    ParamsSetupVer2Form& m_form;
    ParamsSetupVer2Environment m_env;

    ParamsVer2Fields m_fields;
    uint16_t m_port = 0; // the port checked at OK
    std::string m_pcDns1;
    std::string m_pcDns2;
    V2SessionReply m_session;
    std::array<uint8_t, 20> m_knownHash{}; // all zero: no password known
    std::string m_pendingPassword;
    ExchangeState m_state = ExchangeState::Idle;
    bool m_filled = false;
    bool m_checkingAccessCode = false;
    bool m_finished = false;
    bool m_noReplyShowing = false; // the no-answer message is open (its Show has not returned)
    bool m_noReplyWithdrawn = false;
};

} // namespace quarnel
