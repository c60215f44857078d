#pragma once

#include "report/PlanReader.h"

namespace quarnel {

class CliPrompter;
class CQuarnelView;
struct CliOptions;

// Runs `apply` over the running view (adapter chosen, receive socket open): reads the access
// codes, searches, gives each row's change to the configuration commands' executor and prints the
// summary. Returns the exit code.
int RunApplyOverView(CQuarnelView& view, CliPrompter& prompter, const CliOptions& options, const Plan& plan);

} // namespace quarnel
