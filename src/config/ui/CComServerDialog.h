#pragma once

#include "config/core/V1DialogLink.h"

#include <memory>
#include <QDialog>

namespace quarnel {

class ComServerDialogLogic;
class MessageBoxPrompter;
class Prompter;
class V1Dialogs;

// What a v1 dialog is opened with. Borrowed; each must outlive the dialog.
struct V1DialogEnvironment
{
    V1DialogLink link;            // required: the gateway's frames and the way to send it frames
    Prompter* prompter = nullptr; // none: message boxes over the dialog
    V1Dialogs* dialogs = nullptr; // none: the real log-in, password and key dialogs over it
};

// The widget side of every v1 dialog that talks to one gateway. Its logic (a ComServerDialogLogic)
// subscribes to the gateway's frames when the window first shows and ends the subscription when
// the window closes. OK hands over to the logic, which closes the dialog when the gateway has answered.
class CComServerDialog : public QDialog
{
public:
    ~CComServerDialog() override;

    void done(int result) override;

protected:
    explicit CComServerDialog(QWidget* parent);

    // The prompter given, or message boxes over this dialog.
    Prompter& PrompterFor(Prompter* given);
    // The logic this dialog drives; set once by the derived class's constructor.
    void SetLogic(ComServerDialogLogic* logic) { m_logic = logic; }
    // Part of V1DialogForm for every derived dialog.
    void FinishDialog(bool accepted) { done(accepted ? Accepted : Rejected); }

    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<MessageBoxPrompter> m_ownPrompter;
    ComServerDialogLogic* m_logic = nullptr;
    bool m_opened = false;
};

} // namespace quarnel
