#pragma once

// The window side of the frame-rate cap. Qt Quick draws a frame when an
// animation has moved something, so pacing the animation clock paces the
// frames: with a cap, every animation of the process advances on a timer at
// the capped rate, on real elapsed time (nothing slows down or skips, it only
// moves in larger steps). Without a cap the toolkit's own clock runs until a
// cap is first set; after that the clock follows the screen's refresh rate.

#include <QObject>

#include <memory>

namespace mosswick {

class PacedAnimationDriver;

class FramePacer : public QObject
{
    Q_OBJECT

public:
    static FramePacer &instance();

    // 0 lifts the cap. Applies at once when a window is up, otherwise at the
    // first window's first expose.
    void setCap(int framesPerSecond);
    int cap() const { return m_cap; }
    // The interval the animation clock ticks at now; 0 while the toolkit's own clock runs.
    double tickIntervalMs() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FramePacer();
    ~FramePacer() override;
    void apply();

    int m_cap = 0;
    bool m_windowUp = false;
    bool m_watching = false;
    std::unique_ptr<PacedAnimationDriver> m_driver;
};

} // namespace mosswick
