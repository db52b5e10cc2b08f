#include "ui/aurora_painters.h"

#include "ui/aurora_math.h"
#include "ui/palette.h"
#include "ui/repaint_setter.h"

#include <QPainter>
#include <QRadialGradient>

namespace mosswick {

namespace {

using palette::withAlpha;

// A radial wash squeezed into an ellipse with half axes a and b.
void paintWash(QPainter *p, QPointF centre, const QColor &color, double a, double b, double stop)
{
    QRadialGradient g(centre, std::min(a, b));
    QColor clear = color;
    clear.setAlpha(0);
    g.setColorAt(0, color);
    g.setColorAt(stop, clear);
    g.setColorAt(1, clear);
    p->save();
    p->translate(centre);
    p->scale(1, b / a);
    p->translate(-centre);
    p->setPen(Qt::NoPen);
    p->setBrush(g);
    p->drawEllipse(centre, a, a);
    p->restore();
}

void paintBlob(QPainter *p, const BlobGeometry &blob, QRgb rgb)
{
    const double c = blob.outer;
    QRadialGradient g(blob.centre, c);
    g.setColorAt(0, withAlpha(rgb, 0.42));
    g.setColorAt((blob.radius - 30) / c, withAlpha(rgb, 0.40));
    g.setColorAt((blob.radius + 25) / c, withAlpha(rgb, 0.15));
    g.setColorAt(1, withAlpha(rgb, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(g);
    p->drawEllipse(blob.centre, c, c);
}

} // namespace

WashPainter::WashPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
}

void WashPainter::setWashes(bool washes)
{
    if (assignAndRepaint(this, m_washes, washes))
        emit washesChanged();
}

void WashPainter::paint(QPainter *p)
{
    const double w = width();
    const double h = height();
    p->fillRect(QRectF(0, 0, w, h), QColor::fromRgba(palette::background));
    if (!m_washes)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    paintWash(p, {0.5 * w, -0.12 * h}, withAlpha(palette::indigo, 0.38), 1.2 * w, 0.55 * h, 0.62);
    paintWash(p, {-0.1 * w, 0.28 * h}, withAlpha(palette::teal, 0.22), 0.9 * w, 0.45 * h, 0.62);
    paintWash(p, {1.1 * w, 0.48 * h}, withAlpha(palette::pink, 0.20), 0.9 * w, 0.55 * h, 0.62);
    paintWash(p, {0.5 * w, 1.12 * h}, withAlpha(palette::amber, 0.30), 1.3 * w, 0.42 * h, 0.70);
}

BlobPainter::BlobPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void BlobPainter::setTime(double time)
{
    if (assignAndRepaint(this, m_time, time))
        emit timeChanged();
}

void BlobPainter::setSceneSize(QSizeF size)
{
    if (assignAndRepaint(this, m_sceneSize, size))
        emit sceneSizeChanged();
}

void BlobPainter::paint(QPainter *p)
{
    const QSizeF scene = m_sceneSize.isEmpty() ? size() : m_sceneSize;
    if (scene.isEmpty())
        return;
    p->setRenderHint(QPainter::Antialiasing);
    p->scale(width() / scene.width(), height() / scene.height());
    const QRgb colors[blobCount] = {palette::teal, palette::indigo, palette::pink};
    for (int i = 0; i < blobCount; ++i)
        paintBlob(p, blobGeometry(i, scene, m_time), colors[i]);
}

} // namespace mosswick
