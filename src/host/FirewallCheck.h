#pragma once

#include <string>

namespace quarnel {

enum class FirewallState
{
    Allowed,
    NotAllowed,
    Unknown,    // the firewall is there but could not be asked
    NotChecked, // asking would have made the user type an administrator's password: not asked
};

// The firewall could not be checked: the user may want to check it by hand.
inline bool FirewallUnchecked(FirewallState state)
{
    return state == FirewallState::Unknown || state == FirewallState::NotChecked;
}

struct FirewallVerdict
{
    FirewallState state = FirewallState::Unknown;
    std::string summary; // one line for the command-line tool, UTF-8
    std::string warning; // the message to show when the firewall stays closed, UTF-8, CR LF lines
};

// Whether the host's firewall lets the gateways' UDP replies reach this program, and the means to
// open it. Platforms without such a component use AllowedFirewall.
class FirewallCheck
{
public:
    virtual ~FirewallCheck() = default;
    // The verdict for replies arriving through the adapter with the system's short name
    // `adapterName` (eth0; empty when no adapter is chosen). Changes nothing.
    virtual FirewallVerdict Check(const std::string& adapterName) = 0;
    // As Check, but the user is never asked for a password: where reading the firewall's settings
    // would need one, the verdict is NotChecked and nothing is read. For the checks nobody asked
    // for (start-up, another adapter).
    virtual FirewallVerdict CheckWithoutPrompt(const std::string& adapterName) { return Check(adapterName); }
    // Tries to open the firewall for those replies; the verdict afterwards.
    virtual FirewallVerdict Open(const std::string& adapterName) = 0;
    // The verdict can differ from one adapter to another, so a change of adapter calls for a new check.
    virtual bool DependsOnAdapter() const = 0;
};

// No firewall component to ask: the program counts as allowed and no warning is shown.
class AllowedFirewall final : public FirewallCheck
{
public:
    FirewallVerdict Check(const std::string&) override { return Verdict(); }
    FirewallVerdict Open(const std::string&) override { return Verdict(); }
    bool DependsOnAdapter() const override { return false; }

private:
    static FirewallVerdict Verdict()
    {
        return {FirewallState::Allowed, "Der er ingen firewall at åbne.", {}};
    }
};

} // namespace quarnel
