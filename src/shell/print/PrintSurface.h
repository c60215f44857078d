#pragma once

#include <QColor>
#include <QString>

namespace quarnel {

// Everything in the report is measured and placed in report dots: 1/600 inch, origin at the
// top-left corner of the printable area, y growing downwards. A surface maps them to its device.

// A pen for lines: width in report dots and colour.
struct PrintPen
{
    int width = 1;
    QColor colour = Qt::black;

    bool operator==(const PrintPen&) const = default;
};

// The report font's measurements, in report dots.
class PrintMeasure
{
public:
    virtual ~PrintMeasure() = default;
    virtual int TextWidth(const QString& text) const = 0;
    // Height of the text's cell (ascent plus descent of the font).
    virtual int TextHeight(const QString& text) const = 0;
};

// Where the report is drawn: a printer or PDF through QPainter, or a recording in the tests.
class PrintSurface : public PrintMeasure
{
public:
    // Draws `text` in the report font with the top-left corner of its cell at (x, y).
    virtual void DrawText(int x, int y, const QString& text) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, const PrintPen& pen) = 0;
};

} // namespace quarnel
