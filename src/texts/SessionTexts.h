#pragma once

#include "config/core/ConfigSession.h"
#include "discovery/core/Prompter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

// A session's note as the user reads it: Danish, UTF-8.
struct SessionMessage
{
    std::string text;
    std::string caption; // empty: the application title
    PromptIcon icon = PromptIcon::None;

    bool operator==(const SessionMessage&) const = default;
};

// The one table of what each reason says, with its caption and icon.
SessionMessage RenderSessionNote(const SessionNote& note);
// Every note of the event, in order.
std::vector<SessionMessage> RenderSessionNotes(const SessionEvent& event);

// "Modtaget uventet svar fra Gateway ..." for a command and a status letter.
std::string UnexpectedAnswerText(uint16_t command, uint8_t status);

} // namespace quarnel
