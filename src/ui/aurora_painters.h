#pragma once

#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

// Background fill and the four soft colour washes at the edges. Repaints only
// when its flag (or its size) changes.
class WashPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool washes READ washes WRITE setWashes NOTIFY washesChanged)

public:
    explicit WashPainter(QQuickItem *parent = nullptr);
    bool washes() const { return m_washes; }
    void setWashes(bool washes);
    void paint(QPainter *painter) override;

signals:
    void washesChanged();

private:
    bool m_washes = true;
};

// The three drifting light discs at backdrop time t (seconds). The scene is
// laid out for `sceneSize` (the full backdrop) and scaled onto this item, so a
// half-size item renders the same picture on a quarter of the pixels.
class BlobPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QSizeF sceneSize READ sceneSize WRITE setSceneSize NOTIFY sceneSizeChanged)

public:
    explicit BlobPainter(QQuickItem *parent = nullptr);
    double time() const { return m_time; }
    void setTime(double time);
    QSizeF sceneSize() const { return m_sceneSize; }
    void setSceneSize(QSizeF size);
    void paint(QPainter *painter) override;

signals:
    void timeChanged();
    void sceneSizeChanged();

private:
    double m_time = 0;
    QSizeF m_sceneSize;
};

} // namespace mosswick
