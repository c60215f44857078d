#pragma once

#include "config/core/ParamsSetupVer2Logic.h"
#include "config/core/ParamsVer2Texts.h"
#include "ConfigFakes.h"
#include "device/ParameterElements.h"
#include "support/ScriptedPrompter.h"
#include "support/V2Session.h"

#include <gtest/gtest.h>
#include <memory>

namespace quarnel::test {

const MacAddress kMac{0x00, 0x50, 0xC2, 0xAB, 0xCD, 0xEF};
const MacAddress kOtherMac{0x00, 0x50, 0xC2, 0x11, 0x22, 0x33};
constexpr uint32_t kSessionValue = 1'700'000'000;
const std::array<uint8_t, 16> kSessionKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

inline QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

inline GatewayRecordV2 MakeRecord()
{
    GatewayRecordV2 r;
    r.m_type = 3;
    r.m_mac = kMac;
    r.m_description = "Lager";
    r.m_hostname = "RQ58-ABCDEF";
    r.m_regKind = REG_HOSTNAME;
    r.m_staticIp = 0x0A0A0A0A;
    r.m_staticNetmask = 0xFFFFFF00;
    r.m_staticGateway = 0x0A0A0A63;
    r.m_dns1 = 0x08080808;
    r.m_dns2 = 0x08080404;
    r.m_ip = 0xC0A8016B;
    r.m_port = 7211;
    return r;
}

// One v2 parameter dialog run with every seam faked: a recording sender, a form that hands the
// logic what the test put in it, scripted prompts and sub-dialogs, a timer the test fires.
struct Harness
{
    Harness() : record(MakeRecord())
    {
        ComProtocolVer2 protocol;
        protocol.SetAdapter({"192.0.2.1", "192.0.2.254", "255.255.255.0", "test"});
        protocol.SetSender(&sender);
        ParamsSetupVer2Environment environment;
        environment.protocol = protocol;
        environment.pcNetmask = "255.255.255.0";
        environment.pcGateway = "192.168.1.1";
        environment.prompter = &prompter;
        environment.dialogs = &dialogs;
        environment.pcDnsServers = [this] { return pcDns; };
        environment.openWebAddress = [this](const std::string& address) { opened.push_back(address); };
        timer.expiry = [this] {
            if (logic) {
                logic->OnReplyTimerExpired();
            }
        };
        logic = std::make_unique<ParamsSetupVer2Logic>(record, form, environment);
    }

    void Receive(const std::vector<uint8_t>& frame) { logic->OnV2Frame(frame.data(), frame.size()); }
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
        ASSERT_EQ(logic->State(), ExchangeState::Ready);
        sender.sent.clear();
    }

    std::vector<uint16_t> SentCommands() const
    {
        std::vector<uint16_t> commands;
        for (const auto& d : sender.sent) {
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

    GatewayRecordV2 record;
    RecordingSender sender;
    FakeForm form;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    FakeTimer& timer = form.timer;
    std::vector<std::string> pcDns{"192.0.2.53", "192.0.2.54"};
    std::vector<std::string> opened;
    std::unique_ptr<ParamsSetupVer2Logic> logic;
};

class ParamsSetupVer2LogicTest : public ::testing::Test, public Harness
{
};

} // namespace quarnel::test
