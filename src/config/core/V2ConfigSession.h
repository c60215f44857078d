#pragma once

#include "config/core/ConfigSession.h"
#include "config/core/ParamsVer2Rules.h"
#include "config/core/V2Parameters.h"
#include "device/ComProtocolVer2.h"
#include "device/GatewayRecordV2.h"

#include <array>
#include <optional>
#include <string>

namespace quarnel {

class FrameContext;

// The fields as the gateway's record fills them.
ParamsVer2Fields GatewayFields(const GatewayRecordV2& record);

// The parameter exchange with one v2 gateway, without I/O. Each step starts with a session
// request; the gateway's session reply keys the secure frames that follow.
//
//   Open: FieldsLoaded, or AccessCodeNeeded for a protected gateway (answer with
//     AnswerAccessCode: a wrong code gives a Notice and AccessCodeNeeded again, none gives Refused).
//   Save: Invalid (nothing sent), else the parameter set goes out: Done on its ACK, Refused on NAK.
//   ChangePassword: the encryption keys are cleared, then the new password is set: Done, or
//     Refused on a NAK. The password frame is never sent again: the gateway may hold it already.
//   Any request: NoAnswer once the policy's resends went unanswered.
class V2ConfigSession final : public ConfigSession
{
public:
    // `record` is the gateway as listed when the session starts: the session keeps its own copy,
    // since the list goes on changing. `frames` holds the key slots and the nonces and outlives
    // the session.
    V2ConfigSession(const GatewayRecordV2& record, FrameContext& frames, RetryPolicy policy);
    ~V2ConfigSession() override;

    void Open(SessionTime now);
    // The access code typed (Windows-1252, wiped here), or none when the user gave none.
    void AnswerAccessCode(std::optional<std::string> code);
    // True once the gateway's values may be shown and changed.
    bool Loaded() const { return m_loaded; }
    ParamsVer2Fields Fields() const;

    // The fields as typed: checked by the one rule set, then sent as parameters. False, after
    // Invalid and with nothing sent or abandoned, when the check refused them.
    bool Save(const ParamsVer2Fields& fields, SessionTime now);
    void Save(const V2Parameters& parameters, SessionTime now);
    // The new password (Windows-1252; empty removes it), wiped when the exchange no longer needs it.
    void ChangePassword(std::string newPassword, SessionTime now);
    // Stops waiting: later answers are dropped.
    void Cancel();

private:
    enum Request
    {
        OpenSession,
        SaveSession,
        SetParameters,
        PasswordSession,
        SetKeys,
        SetPassword,
    };

    void OnGatewayFrame(const uint8_t* frame, size_t length, SessionTime now) override;
    void Resend(int kind, SessionTime now) override;
    void OnNoAnswer(int kind) override;

    void OnSessionReply(const V2SessionReply& reply, SessionTime now);
    void OnAck(SessionTime now);
    void OnNak();
    void Opened();
    bool AccessCodeMatches() const;
    void SendParameters(SessionTime now);
    void SendKeyReset(SessionTime now);
    void SendPassword(SessionTime now);
    std::vector<uint8_t> SecureFrame(uint16_t command, const uint8_t* data, size_t length);
    void Refuse(SessionReason reason);
    void ForgetPendingPassword();

    const GatewayRecordV2 m_record;
    FrameContext& m_frames;
    V2SessionReply m_session;
    std::array<uint8_t, 20> m_knownHash{}; // all zero: no password known
    std::optional<V2Parameters> m_parameters;
    std::string m_pendingPassword;
    bool m_loaded = false;
    bool m_awaitingCode = false;
};

} // namespace quarnel
