#include "command_line.h"
#include "display_guard.h"
#include "window_priority.h"

#include "app/controller.h"
#include "app/prefs_store.h"
#include "app/probe_engine.h"
#include "app/system_clipboard.h"
#include "engine/scan_engine.h"
#include "history/history_location.h"
#include "history/history_writer.h"
#include "ui/frame_pacer.h"
#include "ui/ui_setup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

int main(int argc, char *argv[])
{
    using namespace mosswick;

    QCoreApplication::setApplicationName(QStringLiteral("Mosswick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOSSWICK_VERSION));
    if (const std::optional<int> exitCode = handleCommandLine(argc, argv))
        return *exitCode;

    std::unique_ptr<QGuiApplication> app;
    {
        const DisplayGuard guard;
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // The probes' thread starts at the process's own priority; the window's
    // threads, and every thread they start from here on, yield the cores to it.
    ScanEngine::instance();
    yieldCoresToProbes();
    // Lets the desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mosswick.Mosswick"));
    setUpUi();
    // Before the first window, so the paced clock is the one animations use.
    FramePacer::instance().install();

    // Nothing is torn down at the end: these live as long as the program.
    const PrefsStore prefs = PrefsStore::locate(QCoreApplication::applicationFilePath());
    RealProbeEngine probeEngine;
    SystemClipboard clipboard;
    AppController controller(probeEngine, prefs, clipboard);
    // Scans go on without a history when its file cannot be used; the window
    // says so once.
    history::HistoryWriter history(history::defaultHistoryPath());
    QObject::connect(&history, &history::HistoryWriter::unavailable, &controller, [&controller](const QString &problem) {
        emit controller.toast(QObject::tr("Scan history unavailable: %1").arg(problem));
    });
    controller.session()->setHistory(&history);
    controller.runHistory()->setHistory(&history);

    // The stored cap is in place before the first frame.
    controller.appearance()->setFrameRateHost(&FramePacer::instance());

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, app.get(),
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    loadScannerApp(engine, controller);
    return app->exec();
}
