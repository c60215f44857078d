#pragma once

#include "config/core/FieldProblem.h"

#include <string>
#include <string_view>

// The Danish words for what the checks of typed input find. Every number in them is the limit
// the check carries, so no limit is restated here. A translation replaces this folder.
namespace quarnel {

// The message a dialog shows (UTF-8); where it names a field, it names it by its label.
std::string ProblemText(const FieldProblem& problem);

// The message where the field is called `name` (an option of the command line, a plan's
// column), about the gateway whose MAC address reads `mac`. An empty name names nothing: the
// message is the dialog's own.
std::string NamedProblemText(const FieldProblem& problem, std::string_view name, std::string_view mac);

// A problem of a plan's cell: `column` its header, `cell` what it holds.
std::string PlanCellProblemText(const FieldProblem& problem, std::string_view column,
                                std::string_view cell = {});

} // namespace quarnel
