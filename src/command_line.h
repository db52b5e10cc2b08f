#pragma once

#include <optional>

namespace mosswick {

// Reads the program's options (--help, --version). Returns the exit code when
// the program should end here (help or version printed, or a bad option
// reported), none when it should open the window. Needs the application name
// and version set, and no application object yet.
std::optional<int> handleCommandLine(int argc, char *argv[]);

} // namespace mosswick
