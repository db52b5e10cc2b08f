#pragma once

// The -o file of a command (see history::ResultsFile): written whole beside
// its place and then moved there, or not at all.

#include "history/results_file.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

namespace mosswick::cli {

using history::ResultsFile;

// Commits `file` if open; on failure says so on `err` after `prefix`. True
// when there was nothing to write or it was written.
bool writeResults(ResultsFile &file, const QByteArray &contents, const QString &prefix, QTextStream &err);

} // namespace mosswick::cli
