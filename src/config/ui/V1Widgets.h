#pragma once

#include <optional>
#include <QString>
#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Pieces the v1 dialogs share.
namespace quarnel {

// A line edit named for tests and screen readers, with its label as buddy.
QLineEdit* LabelledEdit(const char* objectName, QLabel* label, QWidget* parent);
QLabel* Caption(const char* text, QWidget* parent);
QPushButton* Button(const char* text, const char* objectName, QWidget* parent);

// A secret field's text as Windows-1252 bytes, or none when a character has no such form.
std::optional<std::string> SecretText(const QLineEdit* edit);

// The accessible name of a control: its label without the '&' and the colon.
QString AccessibleName(const char* label);
QString AccessibleName(QString label);

} // namespace quarnel
