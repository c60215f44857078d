#pragma once

#include "shell/print/PrintSurface.h"

#include <QFont>
#include <QFontMetricsF>

class QPaintDevice;
class QPainter;

namespace quarnel {

// The report font measured for a device, in report dots: a sans-serif face (Arial where the
// system has it or a metric twin) whose cell, ascent plus descent, is 75 dots: 9 points.
class ReportFontMeasure final : public PrintMeasure
{
public:
    static constexpr int CELL_HEIGHT = 75;

    explicit ReportFontMeasure(QPaintDevice* device);

    int TextWidth(const QString& text) const override;
    int TextHeight(const QString& text) const override;
    const QFont& Font() const { return m_font; }
    qreal Ascent() const { return m_metrics.ascent(); }

private:
    static QFont MakeFont(QPaintDevice* device);

    QFont m_font;
    QFontMetricsF m_metrics;
};

// Draws the report through a QPainter. The painter is scaled from report dots to the device's
// resolution for the surface's lifetime, so a 1200-dpi printer prints the same page as a
// 600-dpi one rather than one of half the size.
class PainterSurface final : public PrintSurface
{
public:
    PainterSurface(QPainter& painter, int deviceDotsPerInch);
    ~PainterSurface() override;

    PainterSurface(const PainterSurface&) = delete;
    PainterSurface& operator=(const PainterSurface&) = delete;

    int TextWidth(const QString& text) const override { return m_measure.TextWidth(text); }
    int TextHeight(const QString& text) const override { return m_measure.TextHeight(text); }
    void DrawText(int x, int y, const QString& text) override;
    void DrawLine(int x1, int y1, int x2, int y2, const PrintPen& pen) override;

private:
    QPainter& m_painter;
    ReportFontMeasure m_measure;
};

} // namespace quarnel
