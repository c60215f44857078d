#include "config/core/V1DialogLink.h"

#include "discovery/core/ConfigurationLink.h"

namespace quarnel {

// Builds the desktop link, with one resend after the no-answer time and no shared conversation.
V1DialogLink DesktopV1DialogLink(ConfigurationLink& link)
{
    return {&link, RetryPolicy{1, NO_ANSWER_TIMEOUT_MS}, link.IsFirewallUnchecked(), nullptr};
}

} // namespace quarnel
