// Resident memory of the real window over many scans that each find a whole
// /24 clean (a scripted scan, no network), run by hand under Xvfb:
//   bench_window_memory [SCANS] [PRESET] [history]      (default 13, original)
// Prints the resident size after each scan. With "history" every scan is also
// recorded in a history file, as the program does. Set
// QT_QUICK_BACKEND=software to compare with the software scene graph.

#include "../../tests/app/controller_fixture.h"
#include "../../tests/ui/resident_memory.h"

#include "history/history_writer.h"
#include "ui/ui_setup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    setUpUi();
    const int scans = argc > 1 ? std::max(1, std::atoi(argv[1])) : 13;
    Fixture f;
    QList<ScriptedScan::Step> steps;
    for (int i = 1; i <= 254; ++i)
        steps.append({QStringLiteral("127.0.0.%1").arg(i), true, 1 + (i * 37) % 600, 1});
    f.scan.scripts.insert(QStringLiteral("cdn.example"), steps);
    AppController &c = f.make();
    std::unique_ptr<history::HistoryWriter> history;
    if (argc > 3 && QByteArray(argv[3]) == "history") {
        history = std::make_unique<history::HistoryWriter>(f.dir.filePath(QStringLiteral("history.sqlite")));
        c.session()->setHistory(history.get());
    }
    c.appearance()->applyPreset(QString::fromLatin1(argc > 2 ? argv[2] : "original"));
    c.intake()->domainField()->setText(QStringLiteral("cdn.example"));
    c.intake()->uuidField()->setText(QStringLiteral("id"));
    c.intake()->subnetField()->setText(QStringLiteral("127.0.0."));
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadScannerApp(engine, c);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    std::printf("| scan | seconds | resident MB | heap in use MB |\n|---|---|---|---|\n");
    for (int scan = 1; scan <= scans; ++scan) {
        QElapsedTimer wall;
        wall.start();
        c.session()->toggleScan();
        // Generous: before the fix a scan slowed as memory grew, and the machine may be shared.
        if (!QTest::qWaitFor([&] { return c.session()->status() == ScanSession::ScanStatus::Done; }, 600000)) {
            std::fprintf(stderr, "scan %d did not finish within 10 minutes\n", scan);
            return 1;
        }
        QTest::qWait(300);
        const struct mallinfo2 heap = mallinfo2();
        std::printf("| %d | %.1f | %.0f | %.0f |\n", scan, wall.elapsed() / 1000.0, residentKiB() / 1024.0,
                    double(heap.uordblks + heap.hblkhd) / (1024 * 1024));
        std::fflush(stdout);
    }
    return 0;
}
