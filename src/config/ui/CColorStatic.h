#pragma once

#include <QColor>
#include <QLabel>

namespace quarnel {

// A static text painted in its own text colour (black at first) on its own background colour
// (the style's button face at first). Setting either colour repaints at once.
class CColorStatic final : public QLabel
{
public:
    explicit CColorStatic(QWidget* parent = nullptr);

    void SetTextColor(const QColor& color);
    void SetBackgroundColor(const QColor& color);
    QColor TextColor() const { return m_text; }
    QColor BackgroundColor() const { return m_background; }

private:
    void ApplyColors();

    QColor m_text;
    QColor m_background;
};

} // namespace quarnel
