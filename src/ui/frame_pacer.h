#pragma once

// The window side of the frame-rate cap. Qt Quick draws a frame when an
// animation has moved something, so pacing the animation clock paces the
// frames: every animation of the process advances on our timer, at the cap
// or, without one, at the screen's refresh rate, always on real elapsed time
// (nothing slows down or skips, it only moves in larger steps). The clock has
// to be in place before the first window: the toolkit's render loop brings its
// own and keeps whichever was installed first.

#include "app/frame_rate_host.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QWindow;

namespace mosswick {

class PacedAnimationDriver;

class FramePacer : public QObject, public FrameRateHost
{
    Q_OBJECT

public:
    static FramePacer &instance();

    // Puts the paced clock in place; call once before any window exists.
    void install();
    // 0 lifts the cap. Applies at once.
    void setCap(int framesPerSecond);
    void setFrameRateCap(FpsCap cap) override { setCap(int(cap)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FramePacer();
    ~FramePacer() override;
    void apply();
    void releaseHeldWindows();

    int m_cap = 0;
    std::unique_ptr<PacedAnimationDriver> m_driver;
    // Per window, when its last frame was let through (ms on m_clock).
    QHash<QWindow *, double> m_lastFrameMs;
    QList<QPointer<QWindow>> m_held;
    QTimer m_release;
    QElapsedTimer m_clock;
};

} // namespace mosswick
