/*
 * Builders for the first-generation dialogs' labels, edits and buttons, which also derive
 * screen-reader names from the label texts. SecretText reads a masked field as Windows-1252 bytes.
 */
#include "config/ui/V1Widgets.h"

#include "config/core/V1Secrets.h"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quarnel {

QString AccessibleName(const char* label)
{
    return AccessibleName(QString::fromUtf8(label));
}

QString AccessibleName(QString name)
{
    // Every '&' mnemonic marker goes, then one trailing colon: "&Password:" becomes "Password".
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

QLabel* Caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* LabelledEdit(const char* objectName, QLabel* label, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    // As buddy, the label's mnemonic moves the focus to this edit.
    label->setBuddy(edit);
    // Uses the label's text as shown, so its mnemonic and colon are stripped here as well.
    edit->setAccessibleName(AccessibleName(label->text()));
    return edit;
}

QPushButton* Button(const char* text, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAccessibleName(AccessibleName(text));
    return button;
}

std::optional<std::string> SecretText(const QLineEdit* edit)
{
    QByteArray utf8 = edit->text().toUtf8();
    // None when any character of the text has no exact Windows-1252 byte.
    std::optional<std::string> bytes = Utf8ToCp1252Exact(std::string_view(utf8.constData(), utf8.size()));
    // The UTF-8 copy is zeroed after the conversion, so only the returned bytes hold the converted
    // text.
    utf8.fill('\0');
    return bytes;
}

} // namespace quarnel
