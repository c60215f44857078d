#pragma once

#include <QString>

namespace quarnel {

// Whether the host's firewall lets the gateways' UDP replies reach this program, and the means
// to open it. Platforms without such a component use AllowedFirewall.
class FirewallCheck
{
public:
    virtual ~FirewallCheck() = default;
    // Inbound UDP for the program at `programPath` is allowed in every profile.
    virtual bool IsAllowed(const QString& programPath) = 0;
    // Tries to add the program's rule; true when it is in place afterwards.
    virtual bool AddRule(const QString& programPath) = 0;
};

// No firewall component to ask: the program counts as allowed and no warning is shown.
class AllowedFirewall final : public FirewallCheck
{
public:
    bool IsAllowed(const QString&) override { return true; }
    bool AddRule(const QString&) override { return true; }
};

} // namespace quarnel
