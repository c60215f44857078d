/*
 * Picks the firewall check for the build's platform at compile time. Any one build contains only
 * one of the three branches.
 */
#include "host/SystemFirewall.h"

#if defined(_WIN32)
#include "host/win/ComFirewallPolicy.h"
#include "host/win/WindowsPathSystem.h"
#include "host/WindowsFirewallCheck.h"
#elif defined(QUARNEL_HAVE_FIREWALLD)
#include "host/linux/FirewalldCheck.h"
#endif

namespace quarnel {

std::unique_ptr<FirewallCheck> CreateSystemFirewallCheck()
{
#if defined(_WIN32)
    WindowsPathSystem paths;
    // If the built path comes out empty, the Windows check answers Unknown to every Check and Open
    // and never calls the policy opener.
    return std::make_unique<WindowsFirewallCheck>(BuildExecutablePath(RunningExecutableFileName(), paths),
                                                  &OpenComFirewallPolicy);
#elif defined(QUARNEL_HAVE_FIREWALLD)
    return std::make_unique<FirewalldCheck>(QDBusConnection::systemBus());
#else
    return std::make_unique<AllowedFirewall>();
#endif
}

} // namespace quarnel
