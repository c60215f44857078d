#pragma once

#include "discovery/core/CQuarnelView.h"

namespace quarnel {

// The defaults and limits every command of quarnel-cli shares, defined once.

// How long a search waits for answers: as long as the desktop tool does.
inline constexpr int DEFAULT_WAIT_MS = CQuarnelView::NO_ANSWER_TIMEOUT_MS;
inline constexpr int MAX_WAIT_MS = 600000;
// Searches sent one after another go out this far apart: the desktop list's refresh tick.
inline constexpr int REPEAT_INTERVAL_MS = CQuarnelView::REFRESH_INTERVAL_MS;
// Resends of an unanswered request (and searches again for gateways that did not answer).
inline constexpr int DEFAULT_RETRIES = 2;
inline constexpr int MAX_RETRIES = 20;

} // namespace quarnel
