/*
 * Paints two icons with an antialiased QPainter onto transparent pixmaps, in the color the caller
 * passes. One is a curly bracket sized by GROUP_ICON_WIDTH and GROUP_ICON_HEIGHT. The other is a
 * globe drawn at 16 and 32 pixels.
 */
#include "config/ui/ConfigIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace quarnel {

QPixmap GroupBracketPixmap(const QColor& color)
{
    QPixmap pixmap(GROUP_ICON_WIDTH, GROUP_ICON_HEIGHT);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1.5-pixel pen with round caps and joins keeps the bracket's ends and curves smooth.
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A curly brace opening to the right, its point at mid-height on the left.
    const qreal left = 2.5;
    // The spine runs at x 7, the point reaches left to x 2.5, and the two ends reach right to x
    // 11.5.
    const qreal mid = 7.0;
    const qreal right = 11.5;
    const qreal h = GROUP_ICON_HEIGHT;
    QPainterPath path;
    // For a height of 53, the path runs from the top end down the spine to y 21.5, curves out to
    // the point at 26.5, and returns to the spine at 31.5. It then runs down to y 46 and curves
    // into the bottom end at 51.5.
    path.moveTo(right, 1.5);
    path.quadTo(mid, 1.5, mid, 7.0);
    path.lineTo(mid, h / 2 - 5);
    path.quadTo(mid, h / 2, left, h / 2);
    path.quadTo(mid, h / 2, mid, h / 2 + 5);
    path.lineTo(mid, h - 7.0);
    path.quadTo(mid, h - 1.5, right, h - 1.5);
    painter.drawPath(path);
    return pixmap;
}

QIcon WebPageIcon(const QColor& color)
{
    QIcon icon;
    // Two sizes are drawn so QIcon can pick a sharp pixmap at normal and double density.
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The globe is drawn in 16-unit coordinates; at size 32 the scale is 2, so every
        // coordinate doubles.
        const qreal s = size / 16.0;
        painter.scale(s, s);
        painter.setPen(QPen(color, 1.1));
        const QRectF globe(1.5, 1.5, 13, 13);
        painter.drawEllipse(globe);
        // A narrower ellipse, 6 wide and centered on x 8, draws the curved meridians.
        painter.drawEllipse(QRectF(5.0, 1.5, 6, 13));
        painter.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
        painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        // The two latitude lines lie at y 4.8 and 11.2, symmetric about the equator at 8.
        painter.drawLine(QPointF(2.8, 4.8), QPointF(13.2, 4.8));
        painter.drawLine(QPointF(2.8, 11.2), QPointF(13.2, 11.2));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quarnel
