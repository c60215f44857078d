#include "shell/print/PainterSurface.h"

#include "shell/print/GatewayReport.h"

#include <QPainter>
#include <QPen>

namespace quarnel {

ReportFontMeasure::ReportFontMeasure(QPaintDevice* device) : m_font(MakeFont(device)), m_metrics(m_font, device)
{
}

QFont ReportFontMeasure::MakeFont(QPaintDevice* device)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    // Widths are taken once and the text drawn at another scale: hinting would make them disagree.
    font.setHintingPreference(QFont::PreferNoHinting);
    // The size is given by the cell, as printer fonts always were, not by the em: measure a large
    // sample and scale it down to a cell of 75 dots.
    constexpr int SAMPLE = 1000;
    font.setPixelSize(SAMPLE);
    const qreal sampleCell = QFontMetricsF(font, device).height();
    font.setPixelSize(qMax(1, qRound(CELL_HEIGHT * SAMPLE / sampleCell)));
    return font;
}

int ReportFontMeasure::TextWidth(const QString& text) const
{
    return qRound(m_metrics.horizontalAdvance(text));
}

int ReportFontMeasure::TextHeight(const QString&) const
{
    return qRound(m_metrics.height());
}

PainterSurface::PainterSurface(QPainter& painter, int deviceDotsPerInch)
    : m_painter(painter), m_measure(painter.device())
{
    m_painter.save();
    const qreal scale = static_cast<qreal>(deviceDotsPerInch) / REPORT_DOTS_PER_INCH;
    m_painter.scale(scale, scale);
    m_painter.setFont(m_measure.Font());
    m_painter.setRenderHint(QPainter::Antialiasing);
}

PainterSurface::~PainterSurface()
{
    m_painter.restore();
}

void PainterSurface::DrawText(int x, int y, const QString& text)
{
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(x, y + m_measure.Ascent()), text);
}

void PainterSurface::DrawLine(int x1, int y1, int x2, int y2, const PrintPen& pen)
{
    m_painter.setPen(QPen(pen.colour, pen.width, Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(QLineF(x1, y1, x2, y2));
}

} // namespace quarnel
