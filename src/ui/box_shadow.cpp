#include "ui/box_shadow.h"

#include "ui/repaint_setter.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace mosswick {

namespace {

// Three box blurs approximate a Gaussian; each pass is linear in the pixel
// count whatever the radius.
std::array<int, 3> boxRadiiForGauss(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n)
                                / (-4 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along rows (stride 1) or columns (stride = width).
void boxPass(const std::vector<float> &src, std::vector<float> &dst, int lines, int length, int lineStep,
             int step, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStep;
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length)
                sum += src[base + i * step];
        for (int i = 0; i < length; ++i) {
            dst[base + i * step] = sum * scale;
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= src[base + out * step];
            if (in < length)
                sum += src[base + in * step];
        }
    }
}

void gaussianBlur(std::vector<float> &alpha, int w, int h, double sigma)
{
    if (sigma <= 0)
        return;
    std::vector<float> tmp(alpha.size());
    for (int r : boxRadiiForGauss(sigma)) {
        if (r <= 0)
            continue;
        boxPass(alpha, tmp, h, w, w, 1, r);
        boxPass(tmp, alpha, w, h, 1, w, r);
    }
}

} // namespace

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

template<typename T>
void BoxShadow::assign(T &field, const T &value)
{
    if (!assignAndRepaint(this, field, value))
        return;
    m_dirty = true;
    emit shadowChanged();
}

void BoxShadow::setColor(const QColor &color) { assign(m_color, color); }
void BoxShadow::setOffsetX(double offset) { assign(m_offsetX, offset); }
void BoxShadow::setOffsetY(double offset) { assign(m_offsetY, offset); }
void BoxShadow::setSpread(double spread) { assign(m_spread, spread); }
void BoxShadow::setBlur(double blur) { assign(m_blur, blur); }
void BoxShadow::setRadius(double radius) { assign(m_radius, radius); }

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

QSGNode *BoxShadow::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    const QRectF shape = QRectF(QPointF(0, 0), size())
                             .adjusted(-m_spread, -m_spread, m_spread, m_spread)
                             .translated(m_offsetX, m_offsetY);
    if (shape.width() <= 0 || shape.height() <= 0 || m_color.alpha() == 0) {
        delete node;
        return nullptr;
    }
    if (node && !m_dirty)
        return node;

    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double sigma = m_blur > 0 ? m_blur * 0.57735 + 0.5 : 0;
    const double margin = std::ceil(3 * sigma);
    const QRectF area = shape.adjusted(-margin, -margin, margin, margin);
    const int w = std::max(1, int(std::ceil(area.width() * dpr)));
    const int h = std::max(1, int(std::ceil(area.height() * dpr)));

    // Coverage of the rounded shape, then blurred.
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const double r = std::max(0.0, m_radius + m_spread);
        p.drawRoundedRect(shape.translated(-area.topLeft()), r, r);
    }
    std::vector<float> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = line[x] / 255.0f;
    }
    gaussianBlur(alpha, w, h, sigma * dpr);

    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const QRgb c = m_color.rgba();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(alpha[size_t(y) * w + x], 0.0f, 1.0f) * qAlpha(c) / 255.0f;
            line[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), qRound(a * 255)));
        }
    }

    // A fresh node owns the fresh texture; the old pair goes together.
    delete node;
    node = window()->createImageNode();
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setTexture(window()->createTextureFromImage(image));
    node->setRect(area);
    m_dirty = false;
    return node;
}

} // namespace mosswick
