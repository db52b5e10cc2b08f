#pragma once

// The command line's name for the engine's stability summary, which the
// window shares.

#include "engine/stability.h"

namespace mosswick::cli {

using mosswick::Stability;
using mosswick::summarise;

} // namespace mosswick::cli
