#pragma once

#include "host/FirewallAccess.h"
#include "host/FirewallCheck.h"

#include <functional>
#include <memory>
#include <string>

namespace quarnel {

// Opens the firewall's policy for one check; none when the firewall cannot be reached. The policy
// keeps what it needs (COM on Windows) until it is destroyed.
using FirewallPolicyOpener = std::function<std::unique_ptr<FirewallPolicy>()>;

// The Windows firewall's verdict: the program's inbound UDP rules, whatever the adapter. Without
// the program's path (it could not be read) the verdict is Unknown and the firewall is neither
// asked nor changed.
class WindowsFirewallCheck final : public FirewallCheck
{
public:
    WindowsFirewallCheck(std::string executablePath, FirewallPolicyOpener openPolicy,
                         RuleNameSource makeName = &MakeRandomName);

    FirewallVerdict Check(const std::string& adapterName) override;
    FirewallVerdict Open(const std::string& adapterName) override;
    bool DependsOnAdapter() const override { return false; }

private:
    static FirewallVerdict UnknownProgram();
    FirewallVerdict Verdict(bool allowed) const;

    std::string m_executablePath;
    FirewallPolicyOpener m_openPolicy;
    RuleNameSource m_makeName;
};

} // namespace quarnel
