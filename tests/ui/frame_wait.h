#pragma once

// Waiting for the window rather than for time: each step asks for a frame and
// waits until it has been drawn, so a check that something holds still (or a
// change that must reach the screen first) spans real frames on any machine.

#include <QQuickWindow>
#include <QSignalSpy>

namespace mosswick::testing {

// False when a frame did not come within the timeout.
inline bool waitForFrames(QQuickWindow *window, int frames, int timeoutMs = 10000)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    for (int i = 0; i < frames; ++i) {
        const qsizetype before = swapped.size();
        window->update();
        if (swapped.size() == before && !swapped.wait(timeoutMs))
            return false;
    }
    return true;
}

} // namespace mosswick::testing
