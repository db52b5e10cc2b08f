#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

// Start angles (radians, clockwise from three o'clock) of the dashes of the
// dotted orbit: 3 units long every 9 units along a circle of radius 50, the
// first at twelve o'clock.
QList<double> orbitDashAngles();

// The empty-results emblem: dotted orbit, inner ring, gradient core and two
// satellites placed by the spin value (0..1 over one 14 s clock period).
class OrbitPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spin READ spin WRITE setSpin NOTIFY spinChanged)

public:
    explicit OrbitPainter(QQuickItem *parent = nullptr);
    double spin() const { return m_spin; }
    void setSpin(double spin);
    void paint(QPainter *painter) override;

signals:
    void spinChanged();

private:
    double m_spin = 0;
};

} // namespace mosswick
