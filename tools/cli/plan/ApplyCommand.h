#pragma once

#include "PlanRunner.h"

#include <functional>
#include <QString>
#include <vector>

namespace quarnel {

class GatewayRecord;

// The plan file read; `error` set when it cannot be read or used (nothing is then searched or sent).
Plan LoadPlanFile(const QString& path);

// Runs `plan` against the gateways the search found and writes the summary through `write`: in
// text a line per row as soon as it is done, then the totals; in JSON one document at the end.
// `seams.find` is filled in here from `found`. Returns the exit code.
int RunApplyCommand(const Plan& plan, const std::vector<const GatewayRecord*>& found, PlanSeams seams,
                    OutputFormat format, bool dryRun, const std::function<void(const QString&)>& write);

} // namespace quarnel
