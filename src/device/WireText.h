#pragma once

// The text conversions of the layers that show texts with Qt. Header-only, so that
// quarnel_device itself stays free of Qt.

#include "device/Cp1252.h"

#include <QString>
#include <string>
#include <string_view>

namespace quarnel {

// Windows-1252 bytes, as the gateways and the records keep texts, to a QString.
inline QString FromWire(std::string_view bytes)
{
    return QString::fromStdString(Cp1252ToUtf8(bytes));
}

// A QString to Windows-1252 bytes; characters without a Windows-1252 form become '?'.
inline std::string ToWire(const QString& text)
{
    return Utf8ToCp1252(text.toStdString());
}

// The program's texts break lines with CR LF (some with a lone CR); Qt's widgets and a terminal
// want LF.
inline QString UnixLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace quarnel
