/*
 * Keeps its text and background colours in members and writes them into the palette's WindowText
 * and Window roles. Each setter stores the colour, reapplies both and repaints.
 */
#include "config/ui/CColorStatic.h"

#include <QPalette>

namespace quarnel {

CColorStatic::CColorStatic(QWidget* parent)
    : QLabel(parent), m_text(Qt::black), m_background(palette().color(QPalette::Button))
{
    // Without automatic background filling, the label would be transparent and the Window colour
    // would not show.
    setAutoFillBackground(true);
    ApplyColors();
}

void CColorStatic::SetTextColor(const QColor& color)
{
    m_text = color;
    ApplyColors();
}

void CColorStatic::SetBackgroundColor(const QColor& color)
{
    m_background = color;
    ApplyColors();
}

void CColorStatic::ApplyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, m_text);
    colors.setColor(QPalette::Window, m_background);
    setPalette(colors);
    update();
}

} // namespace quarnel
