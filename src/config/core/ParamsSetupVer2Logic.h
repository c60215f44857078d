#pragma once

#include "config/core/ParamsSetupVer2Environment.h"
#include "config/core/ParamsVer2Rules.h"
#include "config/core/SessionDriver.h"
#include "config/core/V2ConfigSession.h"
#include "device/GatewayRecordV2.h"
#include "discovery/core/Prompter.h"

#include <memory>

namespace quarnel {

class ParamsSetupVer2Form;

// The v2 parameter dialog without its widgets: a view over the gateway's V2ConfigSession. It turns
// the buttons into session calls and the session's events into the form, message boxes and the
// small access-code dialog, which opens from the event loop, never inside the receive path. One
// object per dialog run.
class ParamsSetupVer2Logic final
{
public:
    // `record` is the gateway as listed when the dialog opens; the dialog keeps its own copy, as
    // the list goes on changing. `form` is the dialog window and must outlive this object. The environment's link, frames, prompter and dialogs are required. The gateway's
    // frames come to this dialog from construction on.
    ParamsSetupVer2Logic(const GatewayRecordV2& record, ParamsSetupVer2Form& form,
                         ParamsSetupVer2Environment environment);
    ~ParamsSetupVer2Logic();
    ParamsSetupVer2Logic(const ParamsSetupVer2Logic&) = delete;
    ParamsSetupVer2Logic& operator=(const ParamsSetupVer2Logic&) = delete;

    // Asks the gateway for a session; the fields are filled when it answers.
    void Open();

    void OnOk();
    void OnCancel();
    void OnAddressLikePc();
    void OnDnsLikePc();
    void OnWebPage();
    void OnChangePassword();
    void OnResetDevice();

    // True once the fields show the gateway's values (the session may have them a moment before).
    bool Filled() const { return m_filled; }
    // True while a request waits for the gateway's answer.
    bool Exchanging() const { return m_session.AwaitingAnswer(); }
    // The field texts last exchanged with the controls (the radio handlers restore from them).
    const ParamsVer2Fields& Fields() const { return m_fields; }

private:
    // What the user last asked for: it decides what an answer, or its absence, means to them.
    enum class Step
    {
        Opening,  // the dialog opened: no answer leaves the fields empty, silently
        Fetching, // OK before the fields were filled: they are asked for again
        Saving,
        ChangingPassword, // succeeds in silence, and says nothing of a missing answer
    };

    void OnEvent(const SessionEvent& event);
    void AskAccessCode();
    void FillFields();
    void OnNoAnswer();
    // Every note of the event, as the one table renders it.
    void Show(const SessionEvent& event);
    void Show(const char* text, const char* caption = nullptr);
    void Finish(bool accepted);
    void WithdrawNoReply();
    // False once the dialog has finished: what the user does afterwards, and answers still on
    // their way, change nothing.
    bool IsOpen() const { return m_driver != nullptr; }

    const GatewayRecordV2 m_record;
    ParamsSetupVer2Form& m_form;
    ParamsSetupVer2Environment m_env;
    V2ConfigSession m_session;
    std::unique_ptr<SessionDriver> m_driver;

    ParamsVer2Fields m_fields;
    std::string m_pcDns1;
    std::string m_pcDns2;
    Step m_step = Step::Opening;
    bool m_filled = false;
    // The no-answer message last posted; a late answer withdraws it.
    PromptHandle m_noReply{};
};

} // namespace quarnel
