#pragma once

#include "host/FirewallCheck.h"
#include "shell/CQuarnelApp.h"
#include "support/ScriptedPrompter.h"
#include "UiTestSupport.h"

#include <memory>

namespace quarnel::test {

// The whole application, its main window included, with a fake behind every seam: one adapter
// (192.0.2.1), no socket, no search prompt, no pauses, an open firewall. For the tests of the
// window's commands; the records they need go into View() afterwards.
struct FakedApplication
{
    FakedApplication()
    {
        SetWorkshopPc(information);
        information.adapters.adapters = {TestAdapter()};
        AppSeams seams;
        seams.networkInformation = &information;
        seams.sender = &sender;
        seams.clock = &clock;
        seams.prompter = &prompter;
        seams.urlOpener = &opener;
        seams.firewall = &firewall;
        seams.pause = [](int) {};
        seams.openReceiveSocket = []() { return true; };
        seams.runSearchPrompt = [](QWidget*) { return true; };
        app = std::make_unique<CQuarnelApp>(std::move(seams));
        app->InitInstance();
    }

    FakeNetworkInformation information;
    RecordingSender sender;
    FixedClock clock{TestNow()};
    ScriptedPrompter prompter;
    RecordingUrlOpener opener;
    AllowedFirewall firewall;
    std::unique_ptr<CQuarnelApp> app;
};

} // namespace quarnel::test
