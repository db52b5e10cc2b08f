#pragma once

#include <QString>

namespace mosswick::history {

// Where the history lives: $MOSSWICK_HISTORY when set (tests, or a second
// history), else history.sqlite in the window's data folder
// (AppDataLocation of "Mosswick"), which the command line shares so that
// either sees what the other found.
QString defaultHistoryPath();

} // namespace mosswick::history
