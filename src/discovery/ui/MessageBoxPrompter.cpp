/*
 * Turns a PromptMessage into a QMessageBox and an answer back into a PromptAnswer, either modally
 * with Show, which waits in the box's own loop, or with Post, which shows the box and returns a
 * handle at once. MakeBox builds the box for both paths. Posted boxes are kept as QPointers in
 * m_posted, so a box that closed and deleted itself reads as null. IsShowing and Withdraw look a
 * box up by its handle.
 */
#include "discovery/ui/MessageBoxPrompter.h"

#include "device/WireText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace quarnel {

namespace {

// PromptIcon::None, and any value outside the enumeration, fall out of the switch and give no
// icon.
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

// PromptButtons::Ok, like any unlisted value, leaves a box with a lone Ok button.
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

// Only Ok, Yes and No map directly; any other result, Cancel included, falls through to the choice
// by button set below.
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

QMessageBox* MessageBoxPrompter::MakeBox(const PromptMessage& message, QWidget* parent) const
{
    const QString caption = message.caption.isEmpty() ? QStringLiteral("Quarnel") : message.caption;
    auto* box = new QMessageBox(ToIcon(message.icon), caption, DisplayText(message.text),
                                ToButtons(message.buttons), parent);
    // Plain text, so markup in a message is shown as written rather than drawn as rich text.
    box->setTextFormat(Qt::PlainText);
    if (message.defaultAnswer) {
        const QMessageBox::StandardButton button = ToButton(*message.defaultAnswer);
        // A default answer missing from the box's buttons is ignored; for example a default of
        // Cancel on a YesNo box leaves Qt's own default.
        if (box->standardButtons() & button) {
            box->setDefaultButton(button);
        }
    }
    return box;
}

PromptAnswer MessageBoxPrompter::Show(const PromptMessage& message)
{
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    // A parent closed while the box is open takes the box with it.
    const QPointer<QMessageBox> box(MakeBox(message, parent));
    const int button = box->exec();
    // Deleting a null pointer does nothing, so a box already destroyed along with its parent is
    // not deleted twice.
    delete box.data();
    return ToAnswer(button, message.buttons);
}

PromptHandle MessageBoxPrompter::Post(const PromptMessage& message)
{
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    QMessageBox* box = MakeBox(message, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // As modal as Show's box, without a loop of its own.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    // Closed boxes are gone from the map by the next Post.
    std::erase_if(m_posted, [](const auto& posted) { return posted.second.isNull(); });
    // The counter starts at 0 and is incremented first, so handles run 1, 2, 3 and none repeats
    // within one prompter.
    const PromptHandle handle{++m_lastHandle};
    m_posted.emplace(handle, box);
    return handle;
}

bool MessageBoxPrompter::IsShowing(PromptHandle handle) const
{
    const auto it = m_posted.find(handle);
    // False for an unknown handle, a box that has already been destroyed, or a box that is hidden.
    return it != m_posted.end() && it->second && it->second->isVisible();
}

void MessageBoxPrompter::Withdraw(PromptHandle handle)
{
    const auto it = m_posted.find(handle);
    // Unknown or already withdrawn handles are ignored, so Withdraw may be called more than once.
    if (it == m_posted.end()) {
        return;
    }
    if (it->second) {
        it->second->reject();
    }
    // The entry goes even if the box was already destroyed, so IsShowing answers false for this
    // handle from now on.
    m_posted.erase(it);
}

} // namespace quarnel
