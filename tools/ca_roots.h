#pragma once

#include <QString>

namespace mosswick::cli {

// Adds the PEM roots of `path` to the probe's trusted roots. Returns an empty
// string on success, else what is wrong with the file (missing, unreadable,
// empty, or holding no PEM certificate).
QString addCaFile(const QString &path);

} // namespace mosswick::cli
