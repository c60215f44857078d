#pragma once

#include "config/ui/CParamsSetupVer2.h"
#include "ConfigFakes.h"
#include "device/ParameterElements.h"
#include "support/FakeGatewayLink.h"
#include "support/ScriptedPrompter.h"
#include "support/V2Session.h"

#include <functional>
#include <memory>
#include <QCoreApplication>
#include <QLineEdit>

namespace quarnel::test {

inline const MacAddress kMac{0x00, 0x50, 0xC2, 0xAB, 0xCD, 0xEF};

// A dialog for one gateway, with a link that records what is sent, and scripted prompts.
struct DialogRun
{
    // `adjust` changes the listed record before the dialog takes its copy.
    explicit DialogRun(int variant = 0, uint8_t flags = 0xC0,
                       const std::function<void(GatewayRecordV2&)>& adjust = {})
    {
        record.m_type = 3;
        record.m_variant = variant;
        record.m_mac = kMac;
        record.m_description = "Lager \xE6\xF8\xE5"; // Windows-1252 æøå
        record.m_hostname = "RQ58-ABCDEF";
        record.m_regKind = REG_HOSTNAME;
        record.m_netFlags = flags;
        record.m_staticIp = 0xC0A8010A;
        record.m_staticNetmask = 0xFFFFFF00;
        record.m_staticGateway = 0xC0A80101;
        record.m_dns1 = 0x08080808;
        record.m_port = 7211;
        if (adjust) {
            adjust(record);
        }
        environment.link = &link;
        environment.frames = &frames;
        environment.pcNetmask = "255.255.255.0";
        environment.pcGateway = "192.168.1.1";
        environment.pcDnsServers = [] { return std::vector<std::string>{"192.0.2.53"}; };
        environment.prompter = &prompter;
        environment.dialogs = &dialogs;
        dialog = std::make_unique<CParamsSetupVer2>(record, environment);
    }

    // A frame from the gateway (after its magic); what it causes reaches the dialog from the
    // event loop.
    void Receive(const std::vector<uint8_t>& frame)
    {
        link.ReceiveV2(frame);
        QCoreApplication::processEvents();
    }
    void Fill()
    {
        dialog->show();
        Receive(SessionReply(kMac, {}));
    }
    template <typename T> T* Find(const char* name) const
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }

    GatewayRecordV2 record;
    FakeGatewayLink link;
    FrameContext frames;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    ParamsSetupVer2Environment environment;
    std::unique_ptr<CParamsSetupVer2> dialog;
};

} // namespace quarnel::test
