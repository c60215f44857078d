#pragma once

#include "gatewaysim/guard/NetnsGuard.h"
#include "support/FakeNetworkInformation.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QString>
#include <string>

namespace quarnel::test {

// Socket tests run only inside the private test network of tests/netns/netns-run: their
// broadcasts must never reach a real network. Anywhere else they refuse before opening a socket.
// `App` is the Qt application the tests need (QCoreApplication, or QApplication for widgets).
template <typename App> int RunNetnsTests(int argc, char** argv)
{
    std::string why;
    if (!InHarnessNamespace(&why)) {
        std::fprintf(stderr,
                     "refusing to open sockets outside the private test network: %s\n"
                     "run this test through tests/netns/netns-run (ctest does)\n",
                     why.c_str());
        return 1;
    }
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The tool side's first adapter in the private test network, as a fake network information lists it.
inline NetworkAdapter HarnessAdapter()
{
    return FakeNetworkInformation::Adapter(qEnvironmentVariable("QUARNEL_TOOL_IF1").toStdString(),
                                           qEnvironmentVariable("QUARNEL_TOOL_IP1").toStdString(),
                                           "255.255.255.0", "192.0.2.254");
}

} // namespace quarnel::test
