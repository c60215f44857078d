#pragma once

#include "device/WireText.h"

#include <QString>
#include <string>

class QLabel;
class QLineEdit;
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

} // namespace quarnel
