#pragma once

#include <QStringList>

namespace mosswick {

// The system faces that draw Persian and Chinese text when the window's own
// Latin faces have no glyph for it, best first.
QStringList scriptFallbackFamilies();

// Makes `scriptFallbackFamilies()` the substitutes of each of `families`, so
// every text drawn in them (Qt Quick's included) falls back to those faces
// rather than to whatever fontconfig would pick for the script.
void addScriptFallbacks(const QStringList &families);

} // namespace mosswick
