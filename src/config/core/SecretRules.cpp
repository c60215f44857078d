#include "config/core/SecretRules.h"

#include "config/core/V1Texts.h"
#include "discovery/core/Prompter.h"

namespace quarnel {

bool IsStorableSecret(const std::optional<std::string>& typed, Prompter& prompter)
{
    if (!typed) {
        prompter.Show({QString::fromUtf8(v1texts::kPasswordCharacters),
                       QString::fromUtf8(v1texts::kPasswordErrorCaption), PromptIcon::Warning,
                       PromptButtons::Ok});
    }
    return typed.has_value();
}

} // namespace quarnel
