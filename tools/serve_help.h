#pragma once

#include <QString>

namespace mosswick::cli {

// The full help of `serve`.
QString serveHelp();

} // namespace mosswick::cli
