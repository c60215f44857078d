#pragma once

#include "host/FirewallRules.h"

#include <memory>

namespace quarnel {

// The Windows firewall's policy through its COM interfaces. COM is initialised for the calling
// thread (apartment-threaded, OLE1 DDE off; a thread already initialised another way is
// accepted) and uninitialised again when the policy is destroyed, if this call initialised it.
// None when COM or the policy object cannot be had (the firewall service is absent, say).
std::unique_ptr<FirewallPolicy> OpenComFirewallPolicy();

} // namespace quarnel
