#pragma once

#include "config/core/FieldProblem.h"
#include "discovery/core/Prompter.h"

namespace quarnel {

// The warning a secret's dialog shows for a problem of a typed password or access code, under
// the v1 dialogs' caption for password errors.
PromptMessage PasswordProblemMessage(const FieldProblem& problem);

} // namespace quarnel
