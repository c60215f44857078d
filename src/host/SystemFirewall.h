#pragma once

#include "host/FirewallCheck.h"

#include <memory>

namespace quarnel {

// The firewall of the platform the program runs on: the Windows firewall's rules for this
// executable, firewalld's zones on Linux, and elsewhere none (the program counts as allowed).
std::unique_ptr<FirewallCheck> CreateSystemFirewallCheck();

} // namespace quarnel
