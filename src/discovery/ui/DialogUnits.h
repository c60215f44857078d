#pragma once

#include <QFont>
#include <QFontMetrics>

namespace quarnel {

// Converts the form's sizes, given in dialog units (a quarter of the font's average character
// width, an eighth of its height), into pixels for the font actually in use, so the windows
// keep their proportions whatever font and screen the desktop has.
class DialogUnits final
{
public:
    explicit DialogUnits(const QFont& font)
    {
        const QFontMetrics metrics(font);
        const int alphabet =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        m_baseX = (alphabet / 26 + 1) / 2;
        m_baseY = metrics.height();
    }

    int X(int units) const { return (units * m_baseX + 2) / 4; }
    int Y(int units) const { return (units * m_baseY + 4) / 8; }

private:
    int m_baseX = 6;
    int m_baseY = 13;
};

} // namespace quarnel
