// Prints what the private-network guard decides for the process it runs in; exit 0 when the
// harness check holds, 1 otherwise. Opens no socket.
#include "gatewaysim/guard/NetnsGuard.h"

#include <cstdio>

int main()
{
    std::string harnessWhy;
    std::string privateWhy;
    const bool harness = quarnel::InHarnessNamespace(&harnessWhy);
    const bool isPrivate = quarnel::InPrivateNamespace(&privateWhy);
    std::printf("harness=%d (%s)\nprivate=%d (%s)\n", harness ? 1 : 0, harnessWhy.c_str(), isPrivate ? 1 : 0,
                privateWhy.c_str());
    return harness ? 0 : 1;
}
