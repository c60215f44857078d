/*
 * Ties a dialog window to its ComServerDialogLogic: the first show opens the logic once, and each
 * done closes it (if one is set) before the window closes.
 */
#include "config/ui/CComServerDialog.h"

#include "config/core/ComServerDialogLogic.h"
#include "discovery/ui/MessageBoxPrompter.h"

namespace quarnel {

CComServerDialog::CComServerDialog(QWidget* parent) : QDialog(parent) {}

CComServerDialog::~CComServerDialog() = default;

Prompter& CComServerDialog::PrompterFor(Prompter* given)
{
    if (given != nullptr) {
        return *given;
    }
    // A prompter is created only when none is given, and it is kept for the dialog's lifetime.
    m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
    return *m_ownPrompter;
}

void CComServerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_opened && m_logic != nullptr) {
        m_opened = true;
        m_logic->Open();
    }
}

void CComServerDialog::done(int result)
{
    if (m_logic != nullptr) {
        m_logic->Close();
    }
    QDialog::done(result);
}

} // namespace quarnel
