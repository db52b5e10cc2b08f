#pragma once

namespace mosswick {

// Call once after the QGuiApplication exists and before any QML engine is
// created: makes the module importable (Mosswick.Ui),
// registers the embedded fonts, selects the Material style in its dark
// variant with the teal accent, and makes the sans family the default font.
void setUpUi();

} // namespace mosswick
