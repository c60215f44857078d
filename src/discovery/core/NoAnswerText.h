#pragma once

#include <QString>

namespace quarnel {

// The caption of the message when a gateway did not answer a request in time.
inline constexpr const char* NO_ANSWER_CAPTION = "Ingen forbindelse";
// Its text; while the firewall has not been checked, it points to the command that checks it.
QString NoAnswerText(bool firewallUnchecked);

} // namespace quarnel
