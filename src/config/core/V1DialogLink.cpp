#include "config/core/V1DialogLink.h"

#include "discovery/core/CQuarnelView.h"

namespace quarnel {

V1DialogLink DesktopV1DialogLink(CQuarnelView& view)
{
    return {&view, RetryPolicy{1, CQuarnelView::NO_ANSWER_TIMEOUT_MS}, view.IsFirewallUnchecked(), nullptr};
}

} // namespace quarnel
