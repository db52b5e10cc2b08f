#pragma once

#include <QString>

namespace mosswick {

// The graphical effects bake their shaders on first use and keep the results
// as .qsb files under the application's cache folder. A file written while
// the disk was full stays empty or cut short, and the effect then fails to
// load it on every later start. Removes every .qsb file below `folder` that
// is empty, unreadable or not a complete baked shader, so it is baked again;
// returns how many were removed.
int pruneBrokenShaders(const QString &folder);

// pruneBrokenShaders over this application's cache folder.
void pruneBrokenShaderCache();

} // namespace mosswick
