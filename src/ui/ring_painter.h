#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

// Paints the scan ring: track, halo, progress arc and head dot. The parts can
// be split over several painters so that the blurred halo gets a blur pass of
// its own between the track and the arc.
class RingPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool glow READ glow WRITE setGlow NOTIFY glowChanged)
    Q_PROPERTY(bool glowBlur READ glowBlur WRITE setGlowBlur NOTIFY glowBlurChanged)
    Q_PROPERTY(Parts parts READ parts WRITE setParts NOTIFY partsChanged)

public:
    enum Part { Track = 1, Halo = 2, Arc = 4, All = Track | Halo | Arc };
    Q_DECLARE_FLAGS(Parts, Part)
    Q_FLAG(Parts)

    explicit RingPainter(QQuickItem *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    bool glow() const { return m_glow; }
    void setGlow(bool glow);
    bool glowBlur() const { return m_glowBlur; }
    void setGlowBlur(bool glowBlur);
    Parts parts() const { return m_parts; }
    void setParts(Parts parts);

    void paint(QPainter *painter) override;

signals:
    void progressChanged();
    void glowChanged();
    void glowBlurChanged();
    void partsChanged();

private:
    double m_progress = 0;
    bool m_glow = true;
    bool m_glowBlur = true;
    Parts m_parts = All;
};

} // namespace mosswick
