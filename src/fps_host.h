#pragma once

// The host side of the "mosswick/fps" channel.

namespace mosswick {

// Call before the first window. Installs the handler for "set" {"fps": n}: the window's animation clock is
// paced to n frames per second from then on (0 lifts the cap).
void registerFpsHost();

// The cap last requested by the program (0: none).
int requestedFpsCap();

} // namespace mosswick
