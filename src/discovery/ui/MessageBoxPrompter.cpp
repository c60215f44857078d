#include "discovery/ui/MessageBoxPrompter.h"

#include "device/WireText.h"

#include <QApplication>
#include <QMessageBox>

namespace quarnel {

namespace {

QMessageBox::Icon ToIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToButtons(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ToButton(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

PromptAnswer ToAnswer(int button, PromptButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        break;
    }
    // Escape on a box without Cancel: Ok for a plain message, No for a yes/no question.
    if (buttons == PromptButtons::Ok) {
        return PromptAnswer::Ok;
    }
    if (buttons == PromptButtons::YesNo) {
        return PromptAnswer::No;
    }
    return PromptAnswer::Cancel;
}

} // namespace

QString MessageBoxPrompter::DisplayText(const QString& text)
{
    return UnixLineBreaks(text);
}

PromptAnswer MessageBoxPrompter::Show(const PromptMessage& message)
{
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    const QString caption = message.caption.isEmpty() ? QStringLiteral("Quarnel") : message.caption;
    QMessageBox box(ToIcon(message.icon), caption, DisplayText(message.text), ToButtons(message.buttons),
                    parent);
    box.setTextFormat(Qt::PlainText);
    if (message.defaultAnswer) {
        const QMessageBox::StandardButton button = ToButton(*message.defaultAnswer);
        if (box.standardButtons() & button) {
            box.setDefaultButton(button);
        }
    }
    m_open.push_back({message, &box});
    const int button = box.exec();
    m_open.pop_back();
    return ToAnswer(button, message.buttons);
}

void MessageBoxPrompter::Withdraw(const PromptMessage& message)
{
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
        if (it->box && it->message.text == message.text && it->message.caption == message.caption) {
            it->box->reject();
            return;
        }
    }
}

} // namespace quarnel
