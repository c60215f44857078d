/*
 * Shared helpers for the configuration dialogs. They turn the program's texts into label text,
 * size windows whose texts wrap, set up masked and read-only fields, and fix which button Enter
 * presses.
 */
#include "config/ui/DialogWidgets.h"

#include "device/WireText.h"

#include <algorithm>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace quarnel {

QString ScreenText(const char* text)
{
    QString screen = QString::fromUtf8(text);
    // Runs before UnixLineBreaks, so a space-plus-return becomes a plain space and only the other
    // returns stay as line breaks.
    screen.replace(QStringLiteral(" \r"), QStringLiteral(" "));
    screen = UnixLineBreaks(screen);
    // Trailing breaks are dropped so the label does not reserve empty lines under the text.
    while (screen.endsWith(QLatin1Char('\n'))) {
        screen.chop(1);
    }
    return screen;
}

QLabel* WrappedText(const char* text, QWidget* parent)
{
    auto* label = new QLabel(ScreenText(text), parent);
    label->setWordWrap(true);
    // Plain text, so characters that look like markup are shown as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}


void SizeForWrappedText(QWidget* window, int width)
{
    // The width asked for never shrinks the window below what its layout wants.
    const int w = std::max(width, window->sizeHint().width());
    // Needs the window to have a layout; the height is the one the wrapped texts need at width w.
    const int h = window->layout()->totalHeightForWidth(w);
    window->setMinimumSize(w, h);
    window->resize(w, h);
}

void MakeSecretField(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                              Qt::ImhNoAutoUppercase);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setDragEnabled(false);
}

void MakeReadOnlyText(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::ClickFocus);
    QPalette flat = edit->palette();
    flat.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(flat);
}

void SetEnterButton(QDialog* dialog, QPushButton* defaultButton)
{
    // Auto-default is cleared on every button, the chosen one included, so focus never moves the
    // Enter target.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    defaultButton->setDefault(true);
}

} // namespace quarnel
