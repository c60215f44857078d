#pragma once

#include "host/FirewallCheck.h"

#include <QString>
#include <string>

namespace quarnel {

// Exit codes of `quarnel-cli firewall`, for scripts and support calls.
constexpr int EXIT_FIREWALL_ALLOWED = 0;
constexpr int EXIT_FIREWALL_NOT_ALLOWED = 1;
constexpr int EXIT_FIREWALL_UNKNOWN = 2;

struct FirewallReport
{
    int exitCode = EXIT_FIREWALL_UNKNOWN;
    QString out; // the verdict in one line
    QString err; // when the firewall stays closed: the desktop tool's warning after a repair, else a hint
};

// The desktop tool's start-up check for the adapter with the system's name `adapterName`: the
// verdict, and with `fix` the repair when the firewall is closed.
FirewallReport RunFirewallCheck(FirewallCheck& firewall, const std::string& adapterName, bool fix);

} // namespace quarnel
