#pragma once

#include <optional>
#include <QString>

namespace quarnel {

// Every message box the program's logic shows goes through this interface, so the logic
// runs without a screen and tests can script the user's answers and check the exact texts.
enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptMessage
{
    QString text;
    QString caption; // empty: the application title "Quarnel"
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    // The button Enter presses; none: the box's own choice. A question whose Yes cannot be undone
    // makes No the default.
    std::optional<PromptAnswer> defaultAnswer = std::nullopt;
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    // Shows the message modally (a nested event loop keeps datagrams and timers running)
    // and returns the button the user chose.
    virtual PromptAnswer Show(const PromptMessage& message) = 0;
    // Closes a message with this text and caption that an earlier Show is still showing, as
    // Escape would, when what it reported is no longer true; nothing when none is open.
    virtual void Withdraw(const PromptMessage& /*message*/) {}
};

} // namespace quarnel
