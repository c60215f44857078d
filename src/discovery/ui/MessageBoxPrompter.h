#pragma once

#include "discovery/core/Prompter.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QMessageBox;

namespace quarnel {

// The real Prompter: a modal QMessageBox over the window given (or the active window).
class MessageBoxPrompter final : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}

    void SetParent(QWidget* parent) { m_parent = parent; }
    PromptAnswer Show(const PromptMessage& message) override;
    void Withdraw(const PromptMessage& message) override;

    // Message texts carry CR LF line ends as the gateways' tool always wrote them; a message
    // box wants bare line feeds.
    static QString DisplayText(const QString& text);

private:
    struct OpenBox
    {
        PromptMessage message;
        QPointer<QMessageBox> box;
    };

    QPointer<QWidget> m_parent;
    std::vector<OpenBox> m_open; // boxes whose Show has not returned, innermost last
};

} // namespace quarnel
