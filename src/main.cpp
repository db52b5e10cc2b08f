#include "fps_host.h"

#include "app/controller.h"
#include "app/fps.h"
#include "app/prefs_store.h"
#include "app/probe_engine.h"
#include "app/system_clipboard.h"
#include "ui/ui_setup.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

int main(int argc, char *argv[])
{
    using namespace mosswick;

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Mosswick"));
    setUpUi();
    registerFpsHost();

    // Nothing is torn down at the end: these live as long as the program.
    const PrefsStore prefs = PrefsStore::beside(QCoreApplication::applicationFilePath());
    RealProbeEngine probeEngine;
    SystemClipboard clipboard;
    AppController controller(probeEngine, prefs, clipboard);

    // The cap reaches the host before the first frame; a failure is absorbed.
    QCoro::waitFor(applyFpsLimit(controller.fpsLimit()));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Mosswick/Ui/ScannerApp.qml")));
    return app.exec();
}
