#pragma once

#include "config/core/ConfigSession.h"

#include <memory>

namespace quarnel {

class ConfigurationLink;
class GatewayLink;
class V1Conversation;

// What a v1 dialog works through: its gateway's frames and a way to send it frames, how long a
// request waits and how often it is sent again, and what the no-answer message says.
struct V1DialogLink
{
    GatewayLink* link = nullptr;
    RetryPolicy policy;
    bool firewallUnchecked = false;
    // The log-in and change the dialog takes its turn in (for its gateway); none: the dialog
    // holds one of its own while it is open.
    std::shared_ptr<V1Conversation> conversation;
};

// The desktop's: the program's link, a request sent once more in silence before the no-answer
// message, after the no-answer time.
V1DialogLink DesktopV1DialogLink(ConfigurationLink& link);

} // namespace quarnel
