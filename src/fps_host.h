#pragma once

// The host side of the "mosswick/fps" channel.

namespace mosswick {

// Call before the first window. Installs the handler for "set" {"fps": n}: the window's animation clock is
// paced to n frames per second from then on (0 lifts the cap).
void registerFpsHost();

} // namespace mosswick
