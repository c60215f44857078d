/*
 * Runs the firewall check for one adapter, optionally tries to open it, and turns the verdict into
 * an exit code, one stdout line and an optional stderr hint.
 */
#include "FirewallCommand.h"

namespace quarnel {

FirewallReport RunFirewallCheck(FirewallCheck& firewall, const std::string& adapterName, bool fix)
{
    FirewallVerdict verdict = firewall.Check(adapterName);
    // Any state other than Allowed, including Unknown and NotChecked, triggers the repair, and the
    // repair's verdict replaces the first one.
    if (fix && verdict.state != FirewallState::Allowed) {
        verdict = firewall.Open(adapterName);
    }
    FirewallReport report;
    report.out = QString::fromStdString(verdict.summary) + QLatin1Char('\n');
    switch (verdict.state) {
    case FirewallState::Allowed:
        report.exitCode = EXIT_FIREWALL_ALLOWED;
        return report;
    case FirewallState::NotAllowed:
        report.exitCode = EXIT_FIREWALL_NOT_ALLOWED;
        break;
    case FirewallState::Unknown:
    case FirewallState::NotChecked:
        report.exitCode = EXIT_FIREWALL_UNKNOWN;
        break;
    }
    if (!fix) {
        // The desktop tool's warning tells of a repair that failed; none was tried here.
        report.err = QStringLiteral("quarnel-cli firewall --fix forsøger at åbne firewallen.\n");
        return report;
    }
    // Windows line breaks in the warning become plain line breaks; an empty warning leaves err
    // empty.
    report.err =
        QString::fromStdString(verdict.warning).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!report.err.isEmpty()) {
        report.err += QLatin1Char('\n');
    }
    return report;
}

} // namespace quarnel
