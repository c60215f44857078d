#pragma once

#include "discovery/core/Prompter.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>

class QMessageBox;

namespace quarnel {

// The real Prompter: a modal QMessageBox over the window given (or the active window).
class MessageBoxPrompter final : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}

    void SetParent(QWidget* parent) { m_parent = parent; }
    PromptAnswer Show(const PromptMessage& message) override;
    PromptHandle Post(const PromptMessage& message) override;
    bool IsShowing(PromptHandle handle) const override;
    void Withdraw(PromptHandle handle) override;

    // Message texts carry CR LF line ends as the gateways' tool always wrote them; a message
    // box wants bare line feeds.
    static QString DisplayText(const QString& text);

private:
    // A box for the message over the parent window (or the active one), not yet shown.
    QMessageBox* MakeBox(const PromptMessage& message, QWidget* parent) const;

    QPointer<QWidget> m_parent;
    std::map<PromptHandle, QPointer<QMessageBox>> m_posted; // open boxes Post showed
    uint64_t m_lastHandle = 0;
};

} // namespace quarnel
