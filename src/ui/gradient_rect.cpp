#include "ui/gradient_rect.h"

#include "ui/repaint_setter.h"

#include <QLinearGradient>
#include <QPainter>

namespace mosswick {

GradientRect::GradientRect(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

template<typename T>
void GradientRect::assign(T &field, const T &value)
{
    if (assignAndRepaint(this, field, value))
        emit appearanceChanged();
}

void GradientRect::setRadius(double radius) { assign(m_radius, radius); }
void GradientRect::setColors(const QList<QColor> &colors) { assign(m_colors, colors); }
void GradientRect::setStops(const QList<double> &stops) { assign(m_stops, stops); }
void GradientRect::setBegin(QPointF begin) { assign(m_begin, begin); }
void GradientRect::setEnd(QPointF end) { assign(m_end, end); }
void GradientRect::setOutlineWidth(double width) { assign(m_outlineWidth, width); }

void GradientRect::paint(QPainter *p)
{
    const double w = width();
    const double h = height();
    const auto toPoint = [w, h](QPointF a) { return QPointF((a.x() + 1) / 2 * w, (a.y() + 1) / 2 * h); };
    QLinearGradient gradient(toPoint(m_begin), toPoint(m_end));
    gradient.setSpread(QGradient::PadSpread);
    const qsizetype n = std::min(m_colors.size(), m_stops.size());
    for (qsizetype i = 0; i < n; ++i)
        gradient.setColorAt(m_stops[i], m_colors[i]);

    p->setRenderHint(QPainter::Antialiasing);
    if (m_outlineWidth > 0) {
        const double inset = m_outlineWidth / 2;
        p->setPen(QPen(QBrush(gradient), m_outlineWidth));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(inset, inset, w - 2 * inset, h - 2 * inset), m_radius, m_radius);
    } else {
        p->setPen(Qt::NoPen);
        p->setBrush(gradient);
        p->drawRoundedRect(QRectF(0, 0, w, h), m_radius, m_radius);
    }
}

} // namespace mosswick
