// Discovery over the loopback lab's /15 from the real window against
// `mosswick-scan discover` on the same lab, and the window's resident memory
// over repeated discovery runs. Run by hand inside a network namespace:
//   unshare --net bash -c 'ip link set lo up; xvfb-run -a -s "-screen 0 1366x768x24" build/bench/ui/bench_window_discover [RUNS]'
// Prints each run's wall time (window, then command line) and the window's
// resident size after each of its runs.

#include "app/controller.h"
#include "app/system_clipboard.h"
#include "ui/ui_setup.h"

#include "../../tests/ui/lab_window.h"
#include "../../tests/ui/resident_memory.h"
#include "discovery_lab.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::lab;

namespace {

const QString kBlock = QStringLiteral("127.16.0.0/15");

qint64 cliDiscoverMs(const DiscoveryLab &lab, const LabCa &ca)
{
    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(MOSSWICK_SCAN_BINARY),
              {QStringLiteral("discover"), lab.link(), kBlock, QStringLiteral("--ca"), ca.rootPath(),
               QStringLiteral("-o"), QStringLiteral("/dev/null")});
    // The lab's 204 page is served from this process: its loop keeps running.
    const bool finished = QTest::qWaitFor([&] { return cli.state() == QProcess::NotRunning; }, 600000);
    if (!finished || cli.exitCode() != 0) {
        std::fprintf(stderr, "mosswick-scan: exit %d\n%s\n", cli.exitCode(), cli.readAllStandardError().constData());
        return -1;
    }
    return clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    setUpUi();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    LabCa ca;
    if (!ca.ok())
        return std::fprintf(stderr, "%s\n", qPrintable(ca.error())), 1;
    addTrustedRoots(ca.roots());
    DiscoveryLab lab(ca, {"127.16.0", "127.16.131", "127.17.255"});
    if (!lab.start())
        return std::fprintf(stderr, "%s\n", qPrintable(lab.error())), 1;

    QTemporaryDir dir;
    const QString prefsPath = dir.filePath(QStringLiteral("prefs.json"));
    writeLabServerPrefs(lab.lab(), prefsPath);
    RealProbeEngine probes;
    SystemClipboard clipboard;
    AppController controller(probes, PrefsStore(prefsPath), clipboard);
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadScannerApp(engine, controller);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return std::fprintf(stderr, "no window\n"), 1;
    controller.intake()->subnetField()->setText(kBlock);

    std::printf("run  window_ms  cli_ms  window_rss_MiB  results\n");
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        controller.session()->toggleScan();
        if (!QTest::qWaitFor([&] { return controller.session()->status() == ScanSession::ScanStatus::Done; }, 600000))
            return std::fprintf(stderr, "the window's run did not finish\n"), 1;
        const qint64 windowMs = clock.elapsed();
        QTest::qWait(200); // the last frames of the run drawn before the reading
        const long rssKiB = testing::residentKiB();
        std::printf("%3d  %9lld  %6lld  %14.1f  %7lld\n", run, static_cast<long long>(windowMs),
                    static_cast<long long>(cliDiscoverMs(lab, ca)), rssKiB / 1024.0,
                    static_cast<long long>(controller.session()->results().size()));
        std::fflush(stdout);
    }
    return 0;
}
