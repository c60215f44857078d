#include "config/core/PasswordDlgLogic.h"

#include "config/core/SendPasswordLogic.h"
#include "config/core/V1Secrets.h"
#include "config/core/V1Texts.h"
#include "protocol/SecretWipe.h"

namespace quarnel {

namespace {

// Wipes every password read for one press of OK when it goes out of scope.
struct ReadPasswords
{
    ~ReadPasswords()
    {
        for (std::optional<std::string>* text : {&typed.current, &typed.next, &typed.confirmation}) {
            if (*text) {
                SecretWipe(**text);
            }
        }
        for (std::optional<std::string>* text : {&current, &next}) {
            if (*text) {
                SecretWipe(**text);
            }
        }
    }

    PasswordDlgForm::Passwords typed;
    std::optional<std::string> current;
    std::optional<std::string> next;
};

} // namespace

PasswordDlgLogic::PasswordDlgLogic(V1DialogHost& host, Prompter& prompter, PasswordDlgForm& form,
                                   std::string macText)
    : ComServerDialogLogic(host, prompter, form, std::move(macText)), m_form(form), m_prompter(prompter)
{
}

void PasswordDlgLogic::OnOk()
{
    ReadPasswords read;
    read.typed = m_form.ReadPasswords();
    PasswordDlgForm::Passwords& typed = read.typed;
    // Trailing white space does not count in the new password, so a stray blank cannot lock the
    // installer out; the current one is taken as typed.
    if (typed.next) {
        *typed.next = TrimTrailingWhiteSpace(std::move(*typed.next));
    }
    if (typed.confirmation) {
        *typed.confirmation = TrimTrailingWhiteSpace(std::move(*typed.confirmation));
    }
    if (typed.next.has_value() != typed.confirmation.has_value() ||
        (typed.next && *typed.next != *typed.confirmation)) {
        Show(v1texts::kMismatch, v1texts::kPasswordErrorCaption, PromptIcon::Warning);
        m_form.ClearNewPasswords();
        return;
    }
    read.next = UsableV1Password(typed.next, m_prompter);
    if (!read.next) {
        return;
    }
    read.current = UsableV1Password(typed.current, m_prompter);
    if (!read.current) {
        return;
    }
    // Enter must never remove a password: the question defaults to No.
    if (read.next->empty() && !read.current->empty() &&
        m_prompter.Show({QString::fromUtf8(v1texts::kRemoveQuestion),
                         QString::fromUtf8(v1texts::kRemoveCaption), PromptIcon::Warning,
                         PromptButtons::YesNo, PromptAnswer::No}) != PromptAnswer::Yes) {
        return;
    }
    if (!HasSelectedGateway()) {
        return;
    }
    std::vector<uint8_t> payload = BuildV1PasswordChange(*read.current, *read.next);
    SendRequest(V1_PASSWORD, payload);
}

void PasswordDlgLogic::OnGatewayFrame(const V1FrameView& frame, const QByteArray& /*bytes*/)
{
    if (frame.command != V1_ANSWER) {
        return;
    }
    if (frame.letter == V1_ANSWER_WRONG_PASSWORD && TakeAnswer()) {
        Show(v1texts::kWrongCurrent, v1texts::kPasswordErrorCaption, PromptIcon::Error);
    } else if (frame.letter == V1_ANSWER_ACCEPTED && TakeAnswer()) {
        Show(v1texts::kChanged, v1texts::kChangedCaption, PromptIcon::Information);
        Finish(true);
    }
}

} // namespace quarnel
