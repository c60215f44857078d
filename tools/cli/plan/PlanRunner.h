#pragma once

#include "config/core/GatewayChange.h"
#include "report/PlanReader.h"
#include "report/ReportFormat.h"

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace quarnel {

class GatewayRecord;

// What running a plan needs from the rest of the tool.
struct PlanSeams
{
    // The gateway with this MAC address as the search found it; null when it did not answer.
    std::function<const GatewayRecord*(const MacAddress&)> find;
    // The dialogs' checks of a change against the gateway it is for; empty when it passes.
    std::function<QStringList(const GatewayRecord&, const GatewayChange&)> validate;
    // Sends one change and waits for its outcome. Left empty for a dry run: nothing is sent.
    std::function<ConfigResult(const GatewayRecord&, const GatewayChange&)> apply;
};

struct PlanRowResult
{
    int line = 0;
    QString macText;
    ConfigOutcome outcome = ConfigOutcome::Invalid;
    GatewayChange change; // what was (or in a dry run would be) sent
    bool sent = false;    // false also when the row asked for nothing new
    QStringList messages;
};

// Searches for the gateways of the plan's rows. `search` gets the MAC addresses still missing and
// the round (0 for the first search) and returns the gateways that answered it. After the first
// round it is called again, up to `retries` times, while a planned gateway is missing: on a link
// that loses replies, a gateway the first search missed is not yet one that does not answer.
// Returns every gateway found, in MAC order; a gateway keeps the record of the first round it
// answered.
using PlanSearch = std::function<std::vector<std::unique_ptr<GatewayRecord>>(
    const std::set<MacAddress>& missing, int round)>;
std::vector<std::unique_ptr<GatewayRecord>> SearchPlannedGateways(const Plan& plan, int retries,
                                                                  const PlanSearch& search);

// Runs the rows one after another; a row that fails is reported and the next one runs.
// `finished` hears of each row as soon as it is done (may be empty).
std::vector<PlanRowResult> RunPlan(const Plan& plan, const PlanSeams& seams,
                                   const std::function<void(const PlanRowResult&)>& finished = {});

// 0 when every row is done; otherwise 3 when any gateway did not answer, else 1 when any
// refused, else 2 (a row the plan or the checks found invalid).
int PlanExitCode(const std::vector<PlanRowResult>& results);

// The outcome in Danish: "udført", "afvist", "ugyldig", "intet svar"; in a dry run a row that
// would be sent is "klar".
QString OutcomeWord(ConfigOutcome outcome, bool dryRun);

// One row of the text summary, and the line of totals that ends it. A row shows what it sends
// and, unless it was sent and done, the messages (line breaks made spaces).
QString FormatPlanRow(const PlanRowResult& result, bool dryRun);
QString FormatPlanTotals(const std::vector<PlanRowResult>& results, bool dryRun);
// The whole summary as one JSON document.
QString FormatPlanJson(const std::vector<PlanRowResult>& results, bool dryRun);

} // namespace quarnel
