#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace mosswick {

class AppController;

// Call once after the QGuiApplication exists and before any QML engine is
// created: makes the module importable (Mosswick.Ui), removes broken baked
// shaders from the cache folder,
// registers the embedded fonts, selects the Material style in its dark
// variant with the teal accent, and makes the sans family the default font.
void setUpUi();

// Loads the window (ScannerApp) over `controller` into `engine`; returns it,
// or null when it could not be created.
QQuickWindow *loadScannerApp(QQmlApplicationEngine &engine, AppController &controller);

} // namespace mosswick
