#pragma once

#include "host/FirewallRules.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarnel {

// The program's rule in the Windows firewall: inbound UDP on every local port, in all profiles.
inline constexpr const char* FW_RULE_NAME = "Quarnel.exe";
inline constexpr const char* FW_RULE_DESCRIPTION =
    "Allow inbound network traffic to Quarnel via UDP protocol";
inline constexpr const char* FW_RULE_GROUP = "Quarnel UDP inbound rule";
inline constexpr const char* FW_RULE_LOCAL_PORTS = "*";

// Makes the throw-away name a rule is given just before it is removed by that name.
using RuleNameSource = std::function<std::string()>;

// 30 characters from digits and ASCII letters, from a generator seeded once per process.
std::string MakeRandomName();

// Whether the firewall lets inbound UDP reach the executable at `executablePath`, and the repair
// when it does not. Lives for one check: made, asked, destroyed. Without a policy (the firewall
// cannot be reached) both questions answer false. So do both with an empty path (the program could
// not read its own): rules naming no program would then pass for this one, and the repair would
// take them away and add a rule that lets UDP reach every program.
class FirewallAccess final
{
public:
    FirewallAccess(std::string executablePath, std::unique_ptr<FirewallPolicy> policy,
                   RuleNameSource makeName = &MakeRandomName);

    // False when the path is empty: the firewall cannot be asked about this program.
    bool KnowsProgram() const { return !m_executablePath.empty(); }
    // Some enabled inbound UDP rule for the program allows each of the three profiles, and none blocks.
    bool RulesCoverAllProfiles();
    // Takes away every enabled inbound UDP rule for the program and adds the program's own rule;
    // true when the add succeeded.
    bool ReplaceRules();

    // The enabled inbound UDP rules whose application is this program, in the firewall's order.
    std::vector<std::unique_ptr<FirewallRule>> CollectMatchingRules(FirewallRuleCollection& rules);

private:
    bool Matches(FirewallRule& rule) const;
    bool AddProgramRule(FirewallRuleCollection& rules);

    std::string m_executablePath;
    std::unique_ptr<FirewallPolicy> m_policy;
    RuleNameSource m_makeName;
};

// Paths as Windows compares them: equal apart from letter case. Letters of the Windows-1252
// repertoire (the Danish ones included) fold; every other character must match exactly.
bool SamePathIgnoringCase(const std::string& a, const std::string& b);

} // namespace quarnel
