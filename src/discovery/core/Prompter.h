#pragma once

#include <cstdint>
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

// Names a message Post opened; the default one names none.
enum class PromptHandle : uint64_t
{
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    // Shows the message modally (a nested event loop keeps datagrams and timers running)
    // and returns the button the user chose.
    virtual PromptAnswer Show(const PromptMessage& message) = 0;
    // Shows a message that asks nothing without waiting for it: it stays open, modal like Show's,
    // while the caller goes on, until the user closes it or it is withdrawn. The handle names it.
    // By default it is shown as Show shows it, and is closed when the call returns.
    virtual PromptHandle Post(const PromptMessage& message)
    {
        Show(message);
        return PromptHandle{};
    }
    // True while the message Post opened under `handle` is still open.
    virtual bool IsShowing(PromptHandle /*handle*/) const { return false; }
    // Closes that message, as Escape would, when what it reported is no longer true; nothing when
    // it is closed already.
    virtual void Withdraw(PromptHandle /*handle*/) {}
};

} // namespace quarnel
