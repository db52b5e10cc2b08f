/*
 * Draws named line icons on a 24-unit grid. shapeFor maps a name to two paths, one only stroked
 * and one filled and then outlined. paint scales the grid to the item's size and draws both paths
 * in the current colour. isKnown builds the same shapes and counts a name as known when either
 * path is non-empty. The name and colour setters emit their change signals only when
 * assignAndRepaint reports a change.
 */
#include "ui/vector_icon.h"

#include "ui/repaint_setter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace mosswick {

namespace {

// Both paths share the 24 by 24 space centred on (12, 12), and either may stay empty.
struct IconShape
{
    QPainterPath stroke; // drawn 2 units wide with round ends
    QPainterPath fill;   // filled, its outline also rounded by a stroke
};

// Joins the points with straight segments into one open subpath; the first point only moves the
// pen, so {{6, 6}, {18, 18}} gives one line, and an empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (QPointF pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    return path;
}

// Every circle is centred on the grid's middle, (12, 12), so icons built from it stay centred
// whatever the radius.
QPainterPath circle(double radius)
{
    QPainterPath path;
    path.addEllipse(QPointF(12, 12), radius, radius);
    return path;
}

// A ring of radius 6.5 with a 2.6 hub and eight teeth 45 degrees apart, each running from radius
// 6.5 out to 9.5; at i = 2 the angle is pi/2, so that tooth runs from (12, 18.5) to (12, 21.5),
// since y grows downward.
QPainterPath gear()
{
    QPainterPath path = circle(6.5);
    path.addEllipse(QPointF(12, 12), 2.6, 2.6);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        const QPointF dir(std::cos(a), std::sin(a));
        path.moveTo(QPointF(12, 12) + 6.5 * dir);
        path.lineTo(QPointF(12, 12) + 9.5 * dir);
    }
    return path;
}

// An unmatched name leaves both paths empty, which paint draws as nothing and isKnown reports as
// unknown.
IconShape shapeFor(const QString &name)
{
    IconShape s;
    if (name == QLatin1String("close")) {
        s.stroke = polyline({{6, 6}, {18, 18}});
        s.stroke.addPath(polyline({{18, 6}, {6, 18}}));
    } else if (name == QLatin1String("copy")) {
        s.stroke.addRoundedRect(QRectF(9, 9, 11, 11), 2.5, 2.5);
        s.stroke.addPath(polyline({{15, 5.5}, {15, 4}, {4, 4}, {4, 15}, {5.5, 15}}));
    } else if (name == QLatin1String("check")) {
        s.stroke = polyline({{5, 12.5}, {10, 17.5}, {19, 7}});
    } else if (name == QLatin1String("expand")) {
        s.stroke = polyline({{6, 9}, {12, 15}, {18, 9}});
    } else if (name == QLatin1String("add")) {
        s.stroke = polyline({{12, 5}, {12, 19}});
        s.stroke.addPath(polyline({{5, 12}, {19, 12}}));
    } else if (name == QLatin1String("play")) {
        // The triangle starts as an open polyline and is then closed, so its fill and rounded
        // outline meet back at the first point.
        s.fill = polyline({{8, 5.5}, {8, 18.5}, {18.5, 12}});
        s.fill.closeSubpath();
    } else if (name == QLatin1String("stop")) {
        s.fill.addRect(QRectF(7, 7, 10, 10));
    } else if (name == QLatin1String("gear")) {
        s.stroke = gear();
    } else if (name == QLatin1String("clock")) {
        s.stroke = circle(8.5);
        s.stroke.addPath(polyline({{12, 7}, {12, 12}, {15.5, 14}}));
    } else if (name == QLatin1String("back")) {
        s.stroke = polyline({{19, 12}, {5, 12}});
        s.stroke.addPath(polyline({{11, 6}, {5, 12}, {11, 18}}));
    } else if (name == QLatin1String("check_circle")) {
        s.stroke = circle(9);
        s.stroke.addPath(polyline({{8, 12.5}, {11, 15.5}, {16.5, 9.5}}));
    } else if (name == QLatin1String("circle")) {
        s.stroke = circle(9);
    } else if (name == QLatin1String("phone")) {
        s.stroke.addRoundedRect(QRectF(7, 3, 10, 18), 2.5, 2.5);
        s.stroke.addPath(polyline({{11, 17.5}, {13, 17.5}}));
    } else if (name == QLatin1String("qr")) {
        // Three 6-unit squares sit at the top-left, top-right and bottom-left corners; the two
        // small filled squares occupy the fourth corner.
        for (const QPointF corner : {QPointF(4, 4), QPointF(14, 4), QPointF(4, 14)})
            s.stroke.addRect(QRectF(corner, QSizeF(6, 6)));
        s.fill.addRect(QRectF(14, 14, 2.5, 2.5));
        s.fill.addRect(QRectF(17.5, 17.5, 2.5, 2.5));
    }
    return s;
}

} // namespace

VectorIcon::VectorIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

bool VectorIcon::isKnown(const QString &name)
{
    // Builds the whole shape only to test it for emptiness; a name with only a stroke or only a
    // fill still counts.
    const IconShape s = shapeFor(name);
    return !s.stroke.isEmpty() || !s.fill.isEmpty();
}

void VectorIcon::setName(const QString &name)
{
    if (assignAndRepaint(this, m_name, name))
        emit nameChanged();
}

void VectorIcon::setColor(const QColor &color)
{
    if (assignAndRepaint(this, m_color, color))
        emit colorChanged();
}

void VectorIcon::paint(QPainter *p)
{
    const IconShape s = shapeFor(m_name);
    p->setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto the item; a 48 by 48 item gives a factor of 2, so the 2-unit pen
    // is drawn 4 pixels wide.
    p->scale(width() / 24, height() / 24);
    const QPen pen(m_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Stroking an empty path draws nothing, so fill-only shapes need no check here.
    p->strokePath(s.stroke, pen);
    if (!s.fill.isEmpty()) {
        // The fill is also stroked with the same round pen, which rounds its corners and grows it
        // by one unit on each side, so the stop square's 10 units come out about 12 wide.
        p->setPen(pen);
        p->setBrush(m_color);
        p->drawPath(s.fill);
    }
}

} // namespace mosswick
