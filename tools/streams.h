#pragma once

// Where a command writes: its output and its messages, with what is known
// about the terminal the messages go to.

#include <QTextStream>

#include <functional>

namespace mosswick::cli {

struct Streams {
    QTextStream &out;
    QTextStream &err;
    bool errIsTerminal = false; // progress is redrawn in place only on a terminal
    std::function<int()> errColumns; // the terminal's width now; empty or 0: unknown
};

} // namespace mosswick::cli
