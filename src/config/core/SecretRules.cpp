/*
 * Wraps a field problem's text in a warning prompt, under the v1 password-error caption, with only
 * an OK button.
 */
#include "config/core/SecretRules.h"

#include "texts/ProblemTexts.h"
#include "texts/V1Texts.h"

namespace quarnel {

PromptMessage PasswordProblemMessage(const FieldProblem& problem)
{
    return {QString::fromStdString(ProblemText(problem)), QString::fromUtf8(v1texts::kPasswordErrorCaption),
            PromptIcon::Warning, PromptButtons::Ok};
}

} // namespace quarnel
