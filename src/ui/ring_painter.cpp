/*
 * Paints the scan ring in a 120-unit design box scaled by width. The track is drawn first; the
 * halo, arc and head dot follow only when progress, clamped to 0..1, is above zero. Each part is
 * drawn only when its Parts flag is set, and setters repaint only on a real change.
 */
#include "ui/ring_painter.h"

#include "ui/palette.h"
#include "ui/repaint_setter.h"
#include "ui/ring_ramp.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace mosswick {

namespace {

using palette::withAlpha;

// Clockwise arc from twelve o'clock; Qt measures angles counter-clockwise.
QPainterPath arcPath(QPointF centre, double radius, double sweepRadians)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // In Qt, angle 90 is twelve o'clock, and a negative sweep runs clockwise.
    path.arcMoveTo(box, 90);
    path.arcTo(box, 90, -sweepRadians * 180 / M_PI);
    return path;
}

void strokeArc(QPainter *p, const QPainterPath &arc, const QBrush &brush, double width)
{
    p->strokePath(arc, QPen(brush, width, Qt::SolidLine, Qt::FlatCap));
}

// The ramp spread over a full turn, clockwise from twelve o'clock. A conical
// gradient runs counter-clockwise, so the stops are mirrored.
QConicalGradient sweepGradient(QPointF centre)
{
    // Start angle 90 puts gradient position 0 at twelve o'clock. With 1 - stop, teal lands at 1,
    // indigo at 0.58, pink at 0.2 and amber at 0, so clockwise the order is teal, indigo, pink,
    // amber.
    QConicalGradient g(centre, 90);
    for (size_t i = 0; i < palette::rampStops.size(); ++i)
        g.setColorAt(1 - palette::rampStops[i], QColor::fromRgba(palette::brandColors[i]));
    return g;
}

} // namespace

RingPainter::RingPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RingPainter::setProgress(double progress)
{
    if (assignAndRepaint(this, m_progress, progress))
        emit progressChanged();
}

void RingPainter::setGlow(bool glow)
{
    if (assignAndRepaint(this, m_glow, glow))
        emit glowChanged();
}

void RingPainter::setGlowBlur(bool glowBlur)
{
    if (assignAndRepaint(this, m_glowBlur, glowBlur))
        emit glowBlurChanged();
}

void RingPainter::setParts(Parts parts)
{
    if (assignAndRepaint(this, m_parts, parts))
        emit partsChanged();
}

void RingPainter::paint(QPainter *p)
{
    const double s = width() / 120;
    const QPointF centre(width() / 2, height() / 2);
    const double radius = 52 * s;
    const double stroke = 7 * s;
    const double progress = std::clamp(m_progress, 0.0, 1.0);
    const double sweep = 2 * M_PI * progress;
    const QRgb indigo = palette::indigo;

    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);

    if (m_parts & Track) {
        p->setPen(QPen(withAlpha(palette::glassEdge, 0.09), stroke));
        p->drawEllipse(centre, radius, radius);
    }
    // Zero progress leaves only the track: no halo, arc or dot.
    if (progress <= 0)
        return;

    const QPainterPath arc = arcPath(centre, radius, sweep);
    if ((m_parts & Halo) && m_glow) {
        // With glowBlur the halo is one wider stroke, left to a later blur pass; without it, two
        // stacked translucent strokes stand in for the blur.
        if (m_glowBlur) {
            strokeArc(p, arc, withAlpha(indigo, 0.45), stroke + 3 * s);
        } else {
            strokeArc(p, arc, withAlpha(indigo, 0.10), stroke + 9 * s);
            strokeArc(p, arc, withAlpha(indigo, 0.20), stroke + 4 * s);
        }
    }

    if (m_parts & Arc) {
        // The ramp colour at the current progress matches the arc's leading end, so the dot blends
        // in; for example, progress 0.42 gives indigo.
        const QColor head = ringRampColor(progress);
        if (m_glow)
            strokeArc(p, arc, sweepGradient(centre), stroke);
        else
            strokeArc(p, arc, head, stroke);
        const QPointF dot = centre + radius * QPointF(std::cos(sweep - M_PI / 2), std::sin(sweep - M_PI / 2));
        p->setPen(Qt::NoPen);
        p->setBrush(head);
        p->drawEllipse(dot, stroke / 2, stroke / 2);
    }
}

} // namespace mosswick
