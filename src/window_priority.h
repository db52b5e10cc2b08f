#pragma once

// A probe's delay is wall time on the engine's stopwatch, so every moment the
// engine thread waits for a core is measured as delay. On a two-core machine
// the window's GUI thread, its render thread and the software rasteriser's
// threads would otherwise take those moments while a scan runs.

namespace mosswick {

// The niceness the window's threads run at: the probes win a contended core,
// and the window still draws whatever is left.
inline constexpr int kWindowNiceness = 19;

// Lowers the scheduling priority of every thread of this process but the
// probing engine's to kWindowNiceness (never raising one that is lower
// already). Threads inherit the priority of the thread that starts them, so
// whatever the window starts afterwards (render, rasteriser, accessibility and
// history threads) runs lower too. Call after the application object and the
// engine exist and before the window opens. Needs no privilege.
void yieldCoresToProbes();

} // namespace mosswick
