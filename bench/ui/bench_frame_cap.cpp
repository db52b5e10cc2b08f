// Frames the window actually renders, run by hand under Xvfb:
//   bench_frame_cap cap [PRESET]  frames per second over ten seconds while the
//                             backdrop drifts and the scan ring turns: Max, capped
//                             at 30 and 60, Max again (preset default: balanced,
//                             the richest one llvmpipe draws faster than 30 fps)
//   bench_frame_cap presets   ms per frame and CPU ms per frame of the home
//                             page during a scan, Original / Balanced / Performance
//   bench_frame_cap idle      frames per second and CPU (% of one core) of the
//                             window at rest, by preset, uncapped and capped at 30
// Frames are counted at frameSwapped. Prints Markdown tables.

#include "../../tests/app/controller_fixture.h"

#include "ui/frame_pacer.h"
#include "ui/ui_setup.h"

#include "process_usage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cstdio>
#include <cstring>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

// A scan that keeps the ring turning for minutes: one address every 2 s.
struct Scene {
    Fixture f;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    std::atomic<int> frames{0};

    explicit Scene(const QString &preset, bool scanning = true)
    {
        FramePacer::instance().install(); // as the program does before its window
        QList<ScriptedScan::Step> steps;
        for (int i = 1; i <= 254; ++i)
            steps.append({QStringLiteral("10.0.0.%1").arg(i), true, 20 + (i * 37) % 500, 2000});
        f.scan.scripts.insert(QStringLiteral("cdn.example"), steps);
        AppController &c = f.make();
        c.appearance()->applyPreset(preset);
        c.intake()->domainField()->setText(QStringLiteral("cdn.example"));
        c.intake()->uuidField()->setText(QStringLiteral("id"));
        window = loadScannerApp(engine, c);
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            window = nullptr;
            return;
        }
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; }, Qt::DirectConnection);
        if (scanning)
            c.session()->toggleScan();
        QTest::qWait(1000);
    }

    // Frames per second and CPU ms per frame over `seconds`.
    std::pair<double, double> measure(int seconds)
    {
        frames = 0;
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(seconds * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        const int n = frames;
        return {n / elapsed, n ? 1000.0 * (cpuSeconds() - cpu0) / n : 0.0};
    }
};

int cap(const QString &preset)
{
    Scene scene(preset);
    if (!scene.window)
        return 1;
    std::printf("| cap | frames per second | CPU ms per frame |\n|---|---|---|\n");
    const auto row = [&](const char *label, int fps) {
        if (fps >= 0)
            FramePacer::instance().setCap(fps);
        QTest::qWait(500);
        const auto [rate, cpu] = scene.measure(10);
        std::printf("| %s | %.1f | %.2f |\n", label, rate, cpu);
        std::fflush(stdout);
    };
    row("Max", 0);
    row("30", 30);
    row("60", 60);
    row("Max again", 0);
    return 0;
}

int presets()
{
    std::printf("| preset | frames per second | ms per frame | CPU ms per frame |\n|---|---|---|---|\n");
    for (const char *preset : {"original", "balanced", "performance", "original", "balanced", "performance"}) {
        Scene scene(QString::fromLatin1(preset));
        if (!scene.window)
            return 1;
        const auto [rate, cpu] = scene.measure(5);
        std::printf("| %s | %.1f | %.2f | %.2f |\n", preset, rate, rate > 0 ? 1000.0 / rate : 0.0, cpu);
        std::fflush(stdout);
    }
    return 0;
}

int idle()
{
    std::printf("| preset | cap | frames per second | CPU %% of a core |\n|---|---|---|---|\n");
    for (const char *preset : {"original", "balanced", "performance"}) {
        Scene scene(QString::fromLatin1(preset), false);
        if (!scene.window)
            return 1;
        for (const int fps : {0, 30}) {
            FramePacer::instance().setCap(fps);
            QTest::qWait(500);
            const double cpu0 = cpuSeconds();
            const auto [rate, cpuPerFrame] = scene.measure(5);
            (void)cpuPerFrame;
            std::printf("| %s | %s | %.1f | %.1f |\n", preset, fps ? "30" : "Max", rate,
                        100.0 * (cpuSeconds() - cpu0) / 5.0);
            std::fflush(stdout);
        }
    }
    FramePacer::instance().setCap(0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    setUpUi();
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "cap") == 0)
        return cap(QString::fromLatin1(argc > 2 ? argv[2] : "balanced"));
    if (std::strcmp(mode, "presets") == 0)
        return presets();
    if (std::strcmp(mode, "idle") == 0)
        return idle();
    std::fprintf(stderr, "usage: bench_frame_cap cap [PRESET] | presets | idle\n");
    return 2;
}
