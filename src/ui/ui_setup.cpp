#include "ui/ui_setup.h"

#include "ui/qr_image_provider.h"
#include "ui/script_fonts.h"

#include "ui/shader_cache.h"
#include "ui/theme.h"

#include "app/controller.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QQuickStyle>

namespace mosswick {

namespace {

// Font files copied into the resources at build time (none when the build
// machine lacked them; the system's fonts then serve).
void registerEmbeddedFonts()
{
    QDirIterator it(QStringLiteral(":/mosswick/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (it.hasNext())
        QFontDatabase::addApplicationFont(it.next());
}

// Qt 6.4 engines do not search the resource root of qt_add_qml_module
// ("qrc:/qt/qml") for modules; engines read this variable when they are built.
void addModuleImportPath()
{
    const QByteArray ownPath = ":/qt/qml";
    const QByteArray paths = qgetenv("QML_IMPORT_PATH");
    if (paths.contains(ownPath))
        return;
    qputenv("QML_IMPORT_PATH", paths.isEmpty() ? ownPath : paths + ':' + ownPath);
}

} // namespace

void setUpUi()
{
    addModuleImportPath();
    // Before any effect can load a broken file left by an earlier run.
    pruneBrokenShaderCache();
    registerEmbeddedFonts();
    // Dark theme, teal accent and page background come from the embedded
    // qtquickcontrols2.conf, so every window and popup starts with them.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    addScriptFallbacks({Theme::sansFamilyName(), Theme::monoFamilyName()});
    QFont font(Theme::sansFamilyName());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

QQuickWindow *loadScannerApp(QQmlApplicationEngine &engine, AppController &controller)
{
    engine.addImageProvider(QStringLiteral("qr"), new QrImageProvider);
    // A language switch: the parts re-emit their texts first, then the views' own.
    QObject::connect(controller.language(), &UiLanguage::changed, &engine, &QQmlEngine::retranslate);
    engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Mosswick/Ui/ScannerApp.qml")));
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

} // namespace mosswick
