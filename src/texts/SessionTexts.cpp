/*
 * Turns the notes of a configuration session into messages for the user. Each reason maps to a
 * fixed text, or to the wording of the note's field problem, together with a caption and an icon,
 * and an event's notes become messages in the same order.
 */
#include "texts/SessionTexts.h"

#include "texts/ParamsVer2Texts.h"
#include "texts/ProblemTexts.h"
#include "texts/V1Texts.h"

#include <cstdio>

namespace quarnel {

std::string UnexpectedAnswerText(uint16_t command, uint8_t status)
{
    // "Svar = %04x Mode=%u": the command in four lower-case hex digits, the status in decimal.
    char numbers[32];
    // Example: command 0x1a and status 3 give "001a Mode=3". The status prints as a number, so a
    // status letter shows as its character code.
    std::snprintf(numbers, sizeof numbers, "%04x Mode=%u", static_cast<unsigned>(command),
                  static_cast<unsigned>(status));
    std::string text = v1texts::kUnexpectedFormat;
    // This replaces exactly the ten characters of "%1 Mode=%2", so kUnexpectedFormat must keep
    // that text unchanged for the lookup to find it.
    text.replace(text.find("%1 Mode=%2"), 10, numbers);
    return text;
}

namespace {

// A typed value's problem, in the words every check's problem has.
std::string Words(const SessionNote& note)
{
    // A note without a problem gives an empty text.
    return note.problem ? ProblemText(*note.problem) : std::string();
}

} // namespace

SessionMessage RenderSessionNote(const SessionNote& note)
{
    using R = SessionReason;
    switch (note.reason) {
    case R::WrongPassword:
        return {v1texts::kWrongPassword, v1texts::kPasswordErrorCaption, PromptIcon::Error};
    case R::PasswordProblem:
        return {Words(note), v1texts::kPasswordErrorCaption, PromptIcon::Warning};
    case R::ConfirmRemoval:
        return {v1texts::kRemoveQuestion, v1texts::kRemoveCaption, PromptIcon::Warning};
    case R::WrongCurrentPassword:
        return {v1texts::kWrongCurrent, v1texts::kPasswordErrorCaption, PromptIcon::Error};
    case R::PasswordChanged:
        return {v1texts::kChanged, v1texts::kChangedCaption, PromptIcon::Information};
    case R::KeyProblem:
        return {Words(note), v1texts::kKeyCaption, PromptIcon::Warning};
    case R::KeyWrongPassword:
        return {v1texts::kKeyWrongPassword, v1texts::kPasswordErrorCaption, PromptIcon::Warning};
    case R::KeyChanged:
        return {v1texts::kKeyChanged, v1texts::kKeyChangedCaption, PromptIcon::Information};
    case R::UnexpectedAnswer:
        return {UnexpectedAnswerText(note.command, note.status), v1texts::kUnexpectedCaption,
                PromptIcon::Warning};
    case R::V1FieldProblem:
        // The v1 and v2 field problems differ only in the icon: a warning for v1, none for v2.
        return {Words(note), {}, PromptIcon::Warning};
    case R::V2FieldProblem:
        return {Words(note), {}, PromptIcon::None};
    case R::WrongAccessCode:
        return {texts::kWrongCode, texts::kWrongCodeCaption, PromptIcon::None};
    case R::SaveRefused:
        return {texts::kSaveRefused, {}, PromptIcon::None};
    case R::KeyResetRefused:
        return {texts::kKeyResetRefused, {}, PromptIcon::None};
    case R::PasswordRefused:
        return {texts::kPasswordRefused, {}, PromptIcon::None};
    case R::PasswordUnconfirmed:
        return {texts::kPasswordUnconfirmed, {}, PromptIcon::None};
    case R::NoReply:
        return {texts::kNoReply, texts::kNoReplyCaption, PromptIcon::None};
    }
    // A reason outside the listed ones gives an empty message.
    return {};
}

std::vector<SessionMessage> RenderSessionNotes(const SessionEvent& event)
{
    std::vector<SessionMessage> messages;
    messages.reserve(event.notes.size());
    for (const SessionNote& note : event.notes) {
        messages.push_back(RenderSessionNote(note));
    }
    return messages;
}

} // namespace quarnel
