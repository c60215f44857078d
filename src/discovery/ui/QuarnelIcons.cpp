/*
 * Paints the program's icons in code, with no image files. Draw runs one painting function on a 16
 * by 16 canvas, scaled to six pixmap sizes, and gathers the pixmaps into one QIcon, so each public
 * function only describes a picture in canvas units. GlobeWarningIcon paints a pixmap of
 * GlobeIcon's picture and adds a warning triangle, and the two sort icons share DrawArrow.
 * ThemeIcon prefers the desktop theme's icon of a name and uses a painted one when the theme has
 * none.
 */
#include "discovery/ui/QuarnelIcons.h"

#include <functional>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quarnel {

namespace {

using Painter = std::function<void(QPainter&)>;

// Every picture is drawn on a 16 x 16 canvas and scaled, so one drawing serves all sizes.
QIcon Draw(const Painter& paint)
{
    QIcon icon;
    // QIcon picks the pixmap closest to the size it is asked for, so every listed size is painted
    // instead of one being scaled later.
    for (const int size : {16, 20, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's pixels are undefined, so it is cleared to transparent before painting.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps canvas units to pixels; at size 24 the factor is 1.5, so the canvas
        // centre (8, 8) lands on pixel (12, 12).
        painter.scale(size / 16.0, size / 16.0);
        paint(painter);
        // Painting has to end before the pixmap is added to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void DrawArrow(QPainter& p, bool down)
{
    QPainterPath path;
    // down true draws a triangle 8 units wide with its tip at y 11 below its base at y 6; false
    // mirrors it, with the tip at y 5 above a base at y 10.
    if (down) {
        path.moveTo(4, 6);
        path.lineTo(12, 6);
        path.lineTo(8, 11);
    } else {
        path.moveTo(4, 10);
        path.lineTo(12, 10);
        path.lineTo(8, 5);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(0x50, 0x50, 0x50));
}

} // namespace

QIcon GlobeIcon()
{
    return Draw([](QPainter& p) {
        // The ball starts 1.5 units in, so its 1-unit outline, centred on the edge, stays inside
        // the canvas.
        const QRectF ball(1.5, 1.5, 13, 13);
        // The gradient is centred up and to the left of the ball's centre, light there and dark at
        // the edge.
        QRadialGradient fill(QPointF(6, 5), 10);
        fill.setColorAt(0, QColor(0x9c, 0xd3, 0xff));
        fill.setColorAt(1, QColor(0x1f, 0x6f, 0xc5));
        p.setPen(QPen(QColor(0x12, 0x4a, 0x8c), 1));
        p.setBrush(fill);
        p.drawEllipse(ball);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 200), 0.8));
        // A narrow white ellipse and straight lines, partly transparent, draw the meridians and
        // the latitude lines over the ball.
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(2.8, 4.8), QPointF(13.2, 4.8));
        p.drawLine(QPointF(2.8, 11.2), QPointF(13.2, 11.2));
    });
}

QIcon GlobeWarningIcon()
{
    const QIcon globe = GlobeIcon();
    return Draw([globe](QPainter& p) {
        // The globe stays whole and recognisable as the link; the triangle covers its lower right.
        p.drawPixmap(QRectF(0, 0, 16, 16), globe.pixmap(64, 64), QRectF(0, 0, 64, 64));
        QPainterPath triangle;
        // The triangle's tip is at (11.5, 6.5) and its base runs along y 15.5 from x 7 to x 16,
        // over the globe's lower right quarter.
        triangle.moveTo(11.5, 6.5);
        triangle.lineTo(16, 15.5);
        triangle.lineTo(7, 15.5);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(0x7a, 0x4a, 0x00), 0.8));
        p.setBrush(QColor(0xff, 0xc8, 0x1e));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap));
        // A bar and a dot make the exclamation mark inside the triangle.
        p.drawLine(QPointF(11.5, 9.2), QPointF(11.5, 12.6));
        p.drawPoint(QPointF(11.5, 14.1));
    });
}

QIcon SortAscendingIcon()
{
    // The ascending icon uses the arrow with its tip pointing down.
    return Draw([](QPainter& p) { DrawArrow(p, true); });
}

QIcon SortDescendingIcon()
{
    return Draw([](QPainter& p) { DrawArrow(p, false); });
}

QIcon PrinterIcon()
{
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5)); // paper going in
        p.setBrush(QColor(0x9a, 0x9a, 0x9a));
        p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1.2, 1.2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10, 7, 4.5)); // printed page
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.6));
        p.drawLine(QPointF(5.5, 11.8), QPointF(10.5, 11.8));
        p.drawLine(QPointF(5.5, 13.2), QPointF(9.5, 13.2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3c, 0xb0, 0x3c));
        p.drawEllipse(QRectF(12, 7.3, 1.4, 1.4));
    });
}

QIcon PencilIcon()
{
    return Draw([](QPainter& p) {
        // The origin is moved to the centre and rotated 45 degrees, so the pencil is drawn upright
        // around (0, 0) and appears diagonal.
        p.translate(8, 8);
        p.rotate(45);
        p.setPen(QPen(QColor(0x6b, 0x4a, 0x10), 0.7));
        p.setBrush(QColor(0xf2, 0xc2, 0x3a));
        p.drawRect(QRectF(-1.9, -7, 3.8, 9.5)); // body
        p.setBrush(QColor(0xe0, 0x7a, 0x8a));
        p.drawRect(QRectF(-1.9, -7.5, 3.8, 1.8)); // eraser
        QPainterPath tip;
        tip.moveTo(-1.9, 2.5);
        tip.lineTo(1.9, 2.5);
        tip.lineTo(0, 6.8);
        tip.closeSubpath();
        p.setBrush(QColor(0xf0, 0xd9, 0xb0));
        p.drawPath(tip);
        QPainterPath lead;
        lead.moveTo(-0.7, 5.2);
        lead.lineTo(0.7, 5.2);
        lead.lineTo(0, 6.8);
        lead.closeSubpath();
        p.fillPath(lead, QColor(0x30, 0x30, 0x30));
    });
}

QIcon SearchAgainIcon()
{
    return Draw([](QPainter& p) {
        const QColor green(0x2e, 0x8b, 0x2e);
        p.setPen(QPen(green, 2.0, Qt::SolidLine, Qt::FlatCap));
        // Qt measures arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // The arc starts at 100 degrees and runs 280 degrees round to 20 degrees. That leaves an
        // 80-degree gap at the upper right, and the arrowhead sits at the arc's start near the
        // top.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(7.0, 0.3);
        head.lineTo(10.8, 3.0);
        head.lineTo(7.0, 5.8);
        head.closeSubpath();
        p.fillPath(head, green);
    });
}

QIcon InformationIcon()
{
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x1a, 0x4f, 0x9c), 0.8));
        p.setBrush(QColor(0x35, 0x7a, 0xd6));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 3.5, 2, 2));
        p.drawRoundedRect(QRectF(7, 6.8, 2, 5.8), 0.5, 0.5);
    });
}

QIcon ApplicationIcon()
{
    return Draw([](QPainter& p) {
        p.setPen(Qt::NoPen);
        QLinearGradient fill(0, 0, 0, 16);
        fill.setColorAt(0, QColor(0x2b, 0x5f, 0xa8));
        fill.setColorAt(1, QColor(0x15, 0x36, 0x6b));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        // A gateway with three units behind it.
        p.setPen(QPen(QColor(0xd8, 0xe8, 0xff), 0.9));
        p.drawLine(QPointF(8, 6), QPointF(8, 9.5));
        p.drawLine(QPointF(3.5, 9.5), QPointF(12.5, 9.5));
        for (const qreal x : {3.5, 8.0, 12.5}) {
            p.drawLine(QPointF(x, 9.5), QPointF(x, 11));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xc8, 0x3d));
        p.drawRoundedRect(QRectF(5, 2.5, 6, 3.8), 0.8, 0.8);
        p.setBrush(Qt::white);
        for (const qreal x : {2.0, 6.5, 11.0}) {
            p.drawRoundedRect(QRectF(x, 11, 3, 2.6), 0.5, 0.5);
        }
    });
}

QIcon ThemeIcon(const QString& name, const QIcon& fallback)
{
    // QIcon::fromTheme returns the fallback when the current theme has no icon of that name.
    return QIcon::fromTheme(name, fallback);
}

} // namespace quarnel
