#pragma once

// User text in messages: always inserted as it is, never through QString's
// "%1" placeholders, which would read a "%2" inside a target or a link path
// as a place for the next argument. Control characters are shown escaped, so
// a file's garbage cannot move the cursor or recolour the terminal.

#include <QString>

namespace mosswick::cli {

// 'text', with control characters as \xNN and anything past 200 characters cut.
QString quoted(const QString &text);

} // namespace mosswick::cli
