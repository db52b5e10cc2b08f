#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

// A rounded rectangle filled (or outlined) with a linear gradient whose ends
// are given in the item's alignment space (-1..1 on each axis, -1 = left/top),
// clamped beyond its ends. Glass fills, the brand gradient of buttons and
// thumbs, and the gradient border all use it.
class GradientRect : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY appearanceChanged)
    Q_PROPERTY(QList<double> stops READ stops WRITE setStops NOTIFY appearanceChanged)
    Q_PROPERTY(QPointF begin READ begin WRITE setBegin NOTIFY appearanceChanged)
    Q_PROPERTY(QPointF end READ end WRITE setEnd NOTIFY appearanceChanged)
    Q_PROPERTY(double outlineWidth READ outlineWidth WRITE setOutlineWidth NOTIFY appearanceChanged)

public:
    explicit GradientRect(QQuickItem *parent = nullptr);

    double radius() const { return m_radius; }
    void setRadius(double radius);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);
    QList<double> stops() const { return m_stops; }
    void setStops(const QList<double> &stops);
    QPointF begin() const { return m_begin; }
    void setBegin(QPointF begin);
    QPointF end() const { return m_end; }
    void setEnd(QPointF end);
    // 0 fills; above 0 strokes a rectangle inset by half the width.
    double outlineWidth() const { return m_outlineWidth; }
    void setOutlineWidth(double width);

    void paint(QPainter *painter) override;

signals:
    void appearanceChanged();

private:
    template<typename T>
    void assign(T &field, const T &value);

    double m_radius = 0;
    QList<QColor> m_colors;
    QList<double> m_stops;
    QPointF m_begin{-1, 0};
    QPointF m_end{1, 0};
    double m_outlineWidth = 0;
};

} // namespace mosswick
