#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

// A box shadow of a rounded rectangle the size of this item: the shape grown
// by `spread`, moved by the offset and blurred (blur radius as in CSS/Flutter,
// sigma = 0.577 * blur + 0.5). It paints outside its own bounds. The blurred
// picture is computed on the CPU once per change of size or parameters, so a
// static shadow costs one textured quad per frame.
class BoxShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shadowChanged)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY shadowChanged)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY shadowChanged)
    Q_PROPERTY(double spread READ spread WRITE setSpread NOTIFY shadowChanged)
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY shadowChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY shadowChanged)

public:
    explicit BoxShadow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double offsetX() const { return m_offsetX; }
    void setOffsetX(double offset);
    double offsetY() const { return m_offsetY; }
    void setOffsetY(double offset);
    double spread() const { return m_spread; }
    void setSpread(double spread);
    double blur() const { return m_blur; }
    void setBlur(double blur);
    double radius() const { return m_radius; }
    void setRadius(double radius);

signals:
    void shadowChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    template<typename T>
    void assign(T &field, const T &value);

    QColor m_color = Qt::black;
    double m_offsetX = 0;
    double m_offsetY = 0;
    double m_spread = 0;
    double m_blur = 0;
    double m_radius = 0;
    bool m_dirty = true;
};

} // namespace mosswick
