#pragma once

#include "device/WireText.h"

#include <QString>
#include <string>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the configuration dialogs share.
namespace quarnel {

// One of the program's UTF-8 texts as a widget shows it. The texts carry carriage returns as
// line breaks; one that follows a space only re-wrapped a sentence for a fixed-width window and
// gives way to the layout's own word wrap.
QString ScreenText(const char* text);

// A word-wrapped explanatory text.
QLabel* WrappedText(const char* text, QWidget* parent);

// Sizes a window whose texts wrap: the height follows from the width, so the window gets the
// width asked for (or its layout's, if wider) and never gets shorter than its content needs.
void SizeForWrappedText(QWidget* window, int width);

// A field for a password or an access code: input masked, kept out of input-method history
// and prediction, no copying out of it.
void MakeSecretField(QLineEdit* edit);

// A field that shows a value the dialog does not change (the gateway's MAC address): read-only,
// drawn without a frame like a label, selectable and copyable with the mouse, no Tab stop.
void MakeReadOnlyText(QLineEdit* edit);

// Makes `defaultButton` the one button Enter presses, wherever the focus is. Every dialog of the
// program calls this once all its buttons exist, the dialogs added later included: a push button
// that merely has the focus never becomes the Enter target, so Enter can never start a
// password change, a reset or any other side action by accident. Space still presses the
// focused button.
void SetEnterButton(QDialog* dialog, QPushButton* defaultButton);

} // namespace quarnel
