/*
 * Checks how RunFirewallCheck turns firewall verdicts into an exit code, standard output and error
 * text. It uses ScriptedFirewall, a fake FirewallCheck whose Check and Open answers are set per
 * case. The fake records the adapter it was asked about and counts Open calls, so each case can
 * tell whether a repair was attempted.
 */
#include "FirewallCommand.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

class ScriptedFirewall final : public FirewallCheck
{
public:
    FirewallVerdict Check(const std::string& adapter) override
    {
        asked = adapter;
        return Verdict(checked);
    }
    FirewallVerdict Open(const std::string&) override
    {
        ++opened;
        return Verdict(afterOpen);
    }
    bool DependsOnAdapter() const override { return true; }

    // Allowed verdicts carry no advice. Every other state carries a two-line advice text joined by
    // CR LF, which the second test expects back with plain LF line ends.
    static FirewallVerdict Verdict(FirewallState state)
    {
        if (state == FirewallState::Allowed) {
            return {state, "åben", {}};
        }
        return {state, "lukket", "Bed en administrator om:\r\nfirewall-cmd --add-port=7273/udp"};
    }

    FirewallState checked = FirewallState::Allowed;
    FirewallState afterOpen = FirewallState::Allowed;
    std::string asked;
    int opened = 0;
};

TEST(FirewallCommand, VerdictBecomesTheExitCode)
{
    using S = FirewallState;
    struct Case
    {
        S checked;
        bool fix;
        S afterOpen;
        int exitCode;
        int opened;
    };
    // The exit code follows the final verdict: 0 allowed, 1 not allowed, 2 unknown. With fix set,
    // Open is called only when the first check is not Allowed. In the fourth row afterOpen is
    // therefore never read, and the exit stays 0.
    const Case cases[] = {
        {S::Allowed, false, S::Allowed, 0, 0},   {S::NotAllowed, false, S::Allowed, 1, 0},
        {S::Unknown, false, S::Allowed, 2, 0},   {S::Allowed, true, S::NotAllowed, 0, 0},
        {S::NotAllowed, true, S::Allowed, 0, 1}, {S::NotAllowed, true, S::NotAllowed, 1, 1},
        {S::Unknown, true, S::Unknown, 2, 1},
    };
    for (const Case& c : cases) {
        ScriptedFirewall firewall;
        firewall.checked = c.checked;
        firewall.afterOpen = c.afterOpen;
        const FirewallReport report = RunFirewallCheck(firewall, "eth1", c.fix);
        SCOPED_TRACE(report.out.toStdString());
        EXPECT_EQ(report.exitCode, c.exitCode);
        EXPECT_EQ(firewall.opened, c.opened);
        EXPECT_EQ(firewall.asked, "eth1");
        // The error text is empty exactly when the exit code is 0.
        EXPECT_EQ(report.err.isEmpty(), c.exitCode == 0);
    }
}

TEST(FirewallCommand, FailedRepairGivesTheWarningWithItsLinesForATerminal)
{
    ScriptedFirewall firewall;
    firewall.checked = FirewallState::NotAllowed;
    firewall.afterOpen = FirewallState::NotAllowed;
    const FirewallReport repaired = RunFirewallCheck(firewall, "eth0", true);
    EXPECT_EQ(repaired.out, "lukket\n");
    EXPECT_EQ(repaired.err, "Bed en administrator om:\nfirewall-cmd --add-port=7273/udp\n");
    // Without --fix nothing was tried, so the warning about a refused repair would mislead.
    EXPECT_EQ(RunFirewallCheck(firewall, "eth0", false).err,
              "quarnel-cli firewall --fix forsøger at åbne firewallen.\n");
}

} // namespace
} // namespace quarnel
