#pragma once

#include <QString>

namespace mosswick::cli {

// The overview of every command.
QString usage();
// The full help of one command ("parse", "link", "probe", "scan", "speed").
QString commandHelp(const QString &command);
QString versionText();

} // namespace mosswick::cli
