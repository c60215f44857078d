#pragma once

#include "gatewaysim/guard/NetnsGuard.h"

#include <cstdio>
#include <gtest/gtest.h>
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

} // namespace quarnel::test
