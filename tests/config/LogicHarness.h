#pragma once

#include "config/core/ParamsSetupVer2Logic.h"
#include "ConfigFakes.h"
#include "device/ParameterElements.h"
#include "support/FakeGatewayLink.h"
#include "support/ScriptedPrompter.h"
#include "support/V2Session.h"
#include "support/WaitUntil.h"
#include "texts/ParamsVer2Texts.h"
#include "V2Gateway.h"

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>

namespace quarnel::test {

inline QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// One v2 parameter dialog run with every seam faked: a link that records what is sent, a form
// that hands the logic what the test put in it, scripted prompts and sub-dialogs. A reply time
// shorter than the desktop's lets a test wait for an unanswered request.
struct Harness
{
    explicit Harness(RetryPolicy retry = RetryPolicy{1, 800}, const GatewayRecordV2& listed = MakeRecord())
        : record(listed)
    {
        ParamsSetupVer2Environment environment;
        environment.link = &link;
        environment.frames = &frames;
        environment.retry = retry;
        environment.pcNetmask = "255.255.255.0";
        environment.pcGateway = "192.168.1.1";
        environment.prompter = &prompter;
        environment.dialogs = &dialogs;
        environment.pcDnsServers = [this] { return pcDns; };
        environment.openWebAddress = [this](const std::string& address) { opened.push_back(address); };
        logic = std::make_unique<ParamsSetupVer2Logic>(record, form, environment);
    }

    // A frame from the gateway (after its magic), and what it causes: the events reach the logic
    // from the event loop, after the receive path has returned.
    void Receive(const std::vector<uint8_t>& frame)
    {
        link.ReceiveV2(frame);
        QCoreApplication::processEvents();
    }
    void ReceiveSession(const std::array<uint8_t, 4>& check = {}, uint32_t value = kSessionValue)
    {
        Receive(SessionReply(kMac, {check, 0x01020304, value, kSessionKey}));
    }
    void Receive(uint16_t command) { Receive(GatewayFrame(kMac, command)); }

    // The dialog opened and filled for a gateway without a password.
    void OpenReady()
    {
        logic->Open();
        ReceiveSession();
        ASSERT_TRUE(logic->Filled());
        link.sent.clear();
    }

    std::vector<uint16_t> SentCommands() const
    {
        std::vector<uint16_t> commands;
        for (const auto& d : link.sent) {
            commands.push_back(Decode(d.bytes).command);
        }
        return commands;
    }

    std::vector<QString> ShownTexts() const
    {
        std::vector<QString> shown;
        for (const auto& m : prompter.Shown()) {
            shown.push_back(m.text);
        }
        return shown;
    }

    // Lets the event loop run until `done` holds (a request left unanswered ends after the reply
    // time and its resends).
    static bool Wait(const std::function<bool()>& done) { return WaitUntil(done, 5000); }

    GatewayRecordV2 record;
    FakeGatewayLink link;
    FrameContext frames;
    FakeForm form;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    std::vector<std::string> pcDns{"192.0.2.53", "192.0.2.54"};
    std::vector<std::string> opened;
    std::unique_ptr<ParamsSetupVer2Logic> logic;
};

class ParamsSetupVer2LogicTest : public ::testing::Test, public Harness
{
};

} // namespace quarnel::test
