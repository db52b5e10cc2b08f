#pragma once

// The host side of the "mosswick/fps" channel.

namespace mosswick {

// Installs the handler for "set" {"fps": n}. It keeps the requested cap; the
// window applies it once the main screen exists.
void registerFpsHost();

// The cap last requested by the program (0: none).
int requestedFpsCap();

} // namespace mosswick
