/*
 * Draws the empty-results emblem in a 112-unit design box scaled to the item's width: a dashed
 * orbit, an inner ring, a gradient core and two satellites placed by m_spin. setSpin stores only a
 * changed value and then schedules a repaint through assignAndRepaint.
 */
#include "ui/orbit_painter.h"

#include "ui/palette.h"
#include "ui/repaint_setter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace mosswick {

namespace {

using palette::withAlpha;

// Each dash's angular length in radians: 3 units along the radius-50 orbit is 3/50 = 0.06.
constexpr double dashSweep = 0.06;

QPointF polar(QPointF centre, double radius, double angle)
{
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

} // namespace

QList<double> orbitDashAngles()
{
    QList<double> angles;
    // d walks arc length in steps of 9 up to the circumference 100π ≈ 314.16, so d = 0, 9, …, 306
    // gives 35 dashes. Dividing by 50 turns length into radians, and subtracting π/2 puts the
    // first dash at twelve o'clock.
    for (double d = 0; d < 100 * M_PI; d += 9)
        angles.append(d / 50 - M_PI / 2);
    return angles;
}

OrbitPainter::OrbitPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OrbitPainter::setSpin(double spin)
{
    if (assignAndRepaint(this, m_spin, spin))
        emit spinChanged();
}

void OrbitPainter::paint(QPainter *p)
{
    // k scales the 112-unit design to the width; height is never read, so the centre (56k, 56k)
    // sits in the middle of a square item only.
    const double k = width() / 112;
    const QPointF o(56 * k, 56 * k);
    p->setRenderHint(QPainter::Antialiasing);

    // Dotted orbit; Qt counts degrees counter-clockwise, hence the signs.
    const double orbit = 50 * k;
    const QRectF orbitBox(o.x() - orbit, o.y() - orbit, 2 * orbit, 2 * orbit);
    QPainterPath dashes;
    for (double start : orbitDashAngles()) {
        dashes.arcMoveTo(orbitBox, -start * 180 / M_PI);
        dashes.arcTo(orbitBox, -start * 180 / M_PI, -dashSweep * 180 / M_PI);
    }
    p->strokePath(dashes, QPen(withAlpha(palette::glassEdge, 0.12), k, Qt::SolidLine, Qt::FlatCap));

    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(withAlpha(palette::glassEdge, 0.16), k));
    p->drawEllipse(o, 34 * k, 34 * k);

    const double core = 12 * k;
    QLinearGradient g(o - QPointF(core, core), o + QPointF(core, core));
    g.setColorAt(0, QColor::fromRgba(palette::teal));
    g.setColorAt(0.6, QColor::fromRgba(palette::indigo));
    g.setColorAt(1, QColor::fromRgba(palette::pink));
    p->setPen(Qt::NoPen);
    p->setOpacity(0.9);
    p->setBrush(g);
    p->drawEllipse(o, core, core);
    p->setOpacity(1);

    const double theta = 2 * M_PI * m_spin - M_PI / 2;
    p->setBrush(QColor::fromRgba(palette::teal));
    p->drawEllipse(polar(o, orbit, theta), 4 * k, 4 * k);

    // The pink satellite turns 14/9 times per spin period and runs counter-clockwise; only the
    // fractional turn is kept.
    const double turns = 14 * m_spin / 9;
    const double phi = -2 * M_PI * (turns - std::floor(turns));
    p->setBrush(QColor::fromRgba(palette::pink));
    p->drawEllipse(polar(o, 34 * k, phi), 3 * k, 3 * k);
}

} // namespace mosswick
