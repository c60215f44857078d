/*
 * Answers the firewall questions for the Windows firewall by the executable's path alone, so the
 * adapter name is ignored. Each Check or Open calls the opener for a fresh policy, hands it to a
 * FirewallAccess together with the path and the rule-name source, and lets Verdict turn the
 * resulting yes or no into a state, a message and a warning. An empty path cuts both calls short
 * to Unknown before the opener runs.
 */
#include "host/WindowsFirewallCheck.h"

#include "host/FirewallTexts.h"

namespace quarnel {

WindowsFirewallCheck::WindowsFirewallCheck(std::string executablePath, FirewallPolicyOpener openPolicy,
                                           RuleNameSource makeName)
    : m_executablePath(std::move(executablePath)), m_openPolicy(std::move(openPolicy)),
      m_makeName(std::move(makeName))
{}

FirewallVerdict WindowsFirewallCheck::Check(const std::string&)
{
    if (m_executablePath.empty()) {
        return UnknownProgram();
    }
    FirewallAccess access(m_executablePath, m_openPolicy(), m_makeName);
    return Verdict(access.RulesCoverAllProfiles());
}

FirewallVerdict WindowsFirewallCheck::Open(const std::string&)
{
    if (m_executablePath.empty()) {
        return UnknownProgram();
    }
    FirewallAccess access(m_executablePath, m_openPolicy(), m_makeName);
    // The verdict rests on ReplaceRules' own result; no separate Check runs afterwards.
    return Verdict(access.ReplaceRules());
}

FirewallVerdict WindowsFirewallCheck::UnknownProgram()
{
    return {FirewallState::Unknown,
            "Windows' firewall blev ikke spurgt: Quarnel kunne ikke læse sin egen programsti.",
            WindowsFirewallUnknownWarning()};
}

FirewallVerdict WindowsFirewallCheck::Verdict(bool allowed) const
{
    // Allowed carries no warning, while NotAllowed carries the warning that names the path.
    if (allowed) {
        return {FirewallState::Allowed,
                "Windows' firewall lader UDP nå '" + m_executablePath + "' i alle profiler.",
                {}};
    }
    return {FirewallState::NotAllowed,
            "Windows' firewall lader ikke UDP nå '" + m_executablePath + "' i alle profiler.",
            WindowsFirewallWarning(m_executablePath)};
}

} // namespace quarnel
