/*
 * Reads a plan file from disk and runs a plan against the gateways a search found. It writes
 * either a line per row and then the totals, or one JSON document, through the caller's writer,
 * and returns the plan's exit code.
 */
#include "ApplyCommand.h"

#include "device/GatewayRecord.h"

#include <map>
#include <QFile>

namespace quarnel {

namespace {

// Far beyond any site's plan; a larger file is a wrong file.
constexpr qint64 MAX_PLAN_BYTES = 16 * 1024 * 1024;

} // namespace

Plan LoadPlanFile(const QString& path)
{
    Plan plan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        plan.error = QStringLiteral("planen '%1' kan ikke læses: %2").arg(path, file.errorString());
        return plan;
    }
    // Checked before readAll, so an oversized file is refused without being loaded.
    if (file.size() > MAX_PLAN_BYTES) {
        plan.error = QStringLiteral("planen '%1' er større end %2 MB").arg(path).arg(MAX_PLAN_BYTES / (1024 * 1024));
        return plan;
    }
    plan = ReadPlan(file.readAll());
    if (!plan.error.isEmpty()) {
        plan.error = QStringLiteral("planen '%1': %2").arg(path, plan.error);
    }
    return plan;
}

int RunApplyCommand(const Plan& plan, const std::vector<const GatewayRecord*>& found, PlanSeams seams,
                    OutputFormat format, bool dryRun, const std::function<void(const QString&)>& write)
{
    // A later record with the same MAC replaces an earlier one.
    std::map<MacAddress, const GatewayRecord*> byMac;
    for (const GatewayRecord* record : found) {
        byMac[record->m_mac] = record;
    }
    // Captures the local map by reference; the map lives until RunPlan returns below.
    seams.find = [&byMac](const MacAddress& mac) -> const GatewayRecord* {
        const auto it = byMac.find(mac);
        return it == byMac.end() ? nullptr : it->second;
    };
    // With apply empty, each row that would be sent stops as done and nothing goes out.
    if (dryRun) {
        seams.apply = nullptr;
    }
    const bool json = format == OutputFormat::Json;
    const std::vector<PlanRowResult> results = RunPlan(plan, seams, [&](const PlanRowResult& row) {
        if (!json) {
            write(FormatPlanRow(row, dryRun));
        }
    });
    write(json ? FormatPlanJson(results, dryRun) : FormatPlanTotals(results, dryRun));
    return PlanExitCode(results);
}

} // namespace quarnel
