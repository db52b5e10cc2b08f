// The delays the window shows against the ones the command line measures, on
// the loopback lab in one run. Run by hand inside a network namespace, under
// Xvfb (software rendering):
//   unshare --net bash -c 'ip link set lo up; xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/ui/bench_window_delay [ROUNDS [SCANS [both]]]'
//
// Each process scans SCANS times (3 unless told) so that a row's medians rest
// on 8 x SCANS delays a side rather than eight; "both" adds the window at the
// engine's own priority, as it ran before it yielded the cores.
//
// The lab serves its server on eight addresses of 127.0.0.0/24, none of them
// delayed; each row scans the whole /24 from `mosswick-scan` (no window open),
// then from a real window set up as the program sets itself up (a child
// process of this one, at one preset, with or without the accessibility bridge,
// with or without the window yielding the cores to the probes), then from
// `mosswick-scan` again. Both medians are over the same eight addresses. The
// frames the window drew while it scanned are counted as they are swapped.
//
// A second table splits the passed probes' time into its phases (connect, TLS,
// upgrade, tunnel reply), in the window's process and in a process with the
// same engine and no window (this one, scanning as the terminal does), beside
// how late the engine thread's event loop handled a 2 ms precise timer while
// the scan ran: the scheduling delay every socket event of a probe also waits.

#include "app/controller.h"
#include "app/prefs_store.h"
#include "app/probe_engine.h"
#include "app/system_clipboard.h"
#include "engine/probe_trace.h"
#include "engine/scan_engine.h"
#include "history/history_writer.h"
#include "ui/frame_pacer.h"
#include "ui/ui_setup.h"
#include "window_priority.h"

#include "../engine/responder_thread.h"
#include "lab_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <future>
#include <mutex>
#include <numeric>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::lab;

namespace {

constexpr int kCleanEdges = 8;

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const QList<double> &values)
{
    return values.isEmpty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

constexpr auto kLagTick = std::chrono::milliseconds(2);

// Phases of the passed probes and the engine thread's timer lateness while a
// scan runs, in this process.
class EngineWatch
{
public:
    void start()
    {
        setProbeTrace([this](const QString &, bool passed, const ProbePhases &phases) {
            const std::lock_guard lock(m_mutex);
            if (passed)
                m_phases << phases;
        });
        ScanEngine::instance().post([this] {
            m_timer = new QTimer;
            m_timer->setTimerType(Qt::PreciseTimer);
            m_timer->setInterval(kLagTick);
            m_clock.start();
            QObject::connect(m_timer, &QTimer::timeout, [this] {
                const qint64 now = m_clock.nsecsElapsed() / 1000;
                const std::lock_guard lock(m_mutex);
                m_lagUs << std::max<qint64>(0, now - m_lastUs - kLagTick.count() * 1000);
                m_lastUs = now;
            });
            m_timer->start();
        });
    }

    void stop()
    {
        std::promise<void> stopped;
        ScanEngine::instance().post([this, &stopped] {
            delete m_timer;
            m_timer = nullptr;
            stopped.set_value();
        });
        stopped.get_future().wait();
        setProbeTrace({});
    }

    // "connect tls upgrade reply lagP50 lagP99", medians in ms.
    QByteArray summary() const
    {
        const std::lock_guard lock(m_mutex);
        const auto phase = [this](qint64 ProbePhases::*step) {
            QList<double> values;
            for (const ProbePhases &p : m_phases)
                values << double(p.*step) / 1000;
            return median(values);
        };
        QList<qint64> lag = m_lagUs;
        std::sort(lag.begin(), lag.end());
        const auto lagAt = [&lag](double fraction) {
            return lag.isEmpty() ? 0.0 : double(lag[qsizetype(fraction * double(lag.size() - 1))]) / 1000;
        };
        return QByteArray::number(phase(&ProbePhases::connectUs), 'f', 2) + ' '
               + QByteArray::number(phase(&ProbePhases::tlsUs), 'f', 2) + ' '
               + QByteArray::number(phase(&ProbePhases::upgradeUs), 'f', 2) + ' '
               + QByteArray::number(phase(&ProbePhases::replyUs), 'f', 2) + ' ' + QByteArray::number(lagAt(0.5), 'f', 2)
               + ' ' + QByteArray::number(lagAt(0.99), 'f', 2);
    }

private:
    mutable std::mutex m_mutex;
    QList<ProbePhases> m_phases;
    QList<qint64> m_lagUs;
    QTimer *m_timer = nullptr; // on the engine thread
    QElapsedTimer m_clock;
    qint64 m_lastUs = 0;
};

// The window's side, in a process of its own, set up in main()'s order.
int runWindow(int argc, char *argv[])
{
    const QString preset = QString::fromLocal8Bit(argv[2]);
    const QString prefsPath = QString::fromLocal8Bit(argv[3]);
    const QString caPath = QString::fromLocal8Bit(argv[4]);
    const bool yield = QByteArray(argv[5]) == "yield";
    const int scans = std::max(1, std::atoi(argv[6]));
    QGuiApplication app(argc, argv);
    ScanEngine::instance();
    if (yield)
        yieldCoresToProbes();
    setUpUi();
    FramePacer::instance().install();
    QFile ca(caPath);
    if (!ca.open(QIODevice::ReadOnly) || addTrustedRoots(ca.readAll()) < 1)
        return 2;

    const QTemporaryDir historyDir;
    RealProbeEngine probes;
    SystemClipboard clipboard;
    AppController controller(probes, PrefsStore(prefsPath), clipboard);
    history::HistoryWriter history(historyDir.filePath(QStringLiteral("history.sqlite")));
    controller.session()->setHistory(&history);
    controller.appearance()->applyPreset(preset);
    controller.appearance()->setFrameRateHost(&FramePacer::instance());
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadScannerApp(engine, controller);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 3;
    QTest::qWait(1500); // start-up settles, as a person reads the window before scanning

    int frames = 0;
    bool counting = true;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { frames += counting ? 1 : 0; },
                     Qt::DirectConnection);
    EngineWatch watch;
    watch.start();
    QElapsedTimer wall;
    qint64 scanningMs = 0;
    for (int i = 0; i < scans; ++i) {
        counting = true;
        wall.start();
        controller.session()->toggleScan();
        if (!QTest::qWaitFor([&] { return controller.session()->settled(); }, 180000))
            return 4;
        counting = false;
        scanningMs += wall.elapsed();
        for (const ScanResult &r : controller.session()->results())
            std::printf("%s %d\n", qPrintable(r.ip), r.delayMs);
    }
    watch.stop();
    std::printf("phases %s\n", watch.summary().constData());
    std::printf("frames %d %.3f\n", frames, double(scanningMs) / 1000);
    return 0;
}

struct Scan {
    QHash<QString, QList<double>> delays; // of the clean addresses, one per scan
    double fps = 0;
    QByteArray phases; // EngineWatch::summary()
    bool ok = false;
};

QByteArray runChild(const QString &program, const QStringList &args, const QProcessEnvironment &env, bool *ok)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(program, args);
    if (!process.waitForStarted(5000)) {
        *ok = false;
        return {};
    }
    loop.exec();
    *ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

// `scans` runs of the command line, one after the other.
Scan commandLineScan(const RealLab &lab, const LabCa &ca, int scans)
{
    Scan scan;
    scan.ok = true;
    for (int i = 0; i < scans && scan.ok; ++i) {
        const QByteArray out = runChild(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                                        {"scan", lab.link(), "127.0.0.", "--ca", ca.rootPath(), "--json", "--no-history"},
                                        QProcessEnvironment::systemEnvironment(), &scan.ok);
        for (const QByteArray &line : out.split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.isEmpty() && o.value("ok").toBool(true))
                scan.delays[o.value("ip").toString()] << o.value("delayMs").toDouble();
        }
    }
    return scan;
}

Scan windowScan(const QString &preset, bool accessible, bool yield, const QString &prefsPath, const LabCa &ca,
               int scans)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString program = QCoreApplication::applicationFilePath();
    QStringList args = {"--window", preset, prefsPath, ca.rootPath(), yield ? "yield" : "keep", QString::number(scans)};
    if (accessible) {
        // A bus of its own with the accessibility bus on it, and Qt's bridge
        // on as if a screen reader had asked for it.
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        args.prepend(program);
        args.prepend("--");
        program = QStringLiteral("dbus-run-session");
    } else {
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.insert("QT_ACCESSIBILITY", "0");
    }
    Scan scan;
    const QByteArray out = runChild(program, args, env, &scan.ok);
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 7 && words[0] == "phases")
            scan.phases = line.mid(7);
        else if (words.size() == 3 && words[0] == "frames")
            scan.fps = words[1].toDouble() / std::max(0.001, words[2].toDouble());
        else if (words.size() == 2)
            scan.delays[QString::fromLatin1(words[0])] << words[1].toDouble();
    }
    return scan;
}

// The same engine in this process, which has no window: phases only.
QByteArray headlessPhases(const RealLab &lab)
{
    EngineWatch watch;
    watch.start();
    const RealLabSetup &s = lab.setup();
    auto scan = scanSubnetOnEngine(QStringLiteral("127.0.0."), ProbeTarget{s.domain, s.uuid, s.path, lab.port()}, {},
                                   std::make_shared<ScanAbort>(), ScanEvents{});
    QCoro::waitFor(scan);
    watch.stop();
    return watch.summary();
}

// Every delay the scans measured for the addresses; empty when a scan missed one.
QList<double> delaysOver(const Scan &scan, const QStringList &addresses, int scans)
{
    QList<double> values;
    for (const QString &ip : addresses) {
        const QList<double> seen = scan.delays.value(ip);
        if (seen.size() != scans)
            return {};
        values << seen;
    }
    return values;
}

double medianOver(const Scan &scan, const QStringList &addresses, int scans)
{
    const QList<double> values = delaysOver(scan, addresses, scans);
    return values.isEmpty() ? -1 : median(values);
}

// One setting's delays over every round, to rank the settings on all samples.
struct Pooled {
    QList<double> cli, window;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 7 && QByteArray(argv[1]) == "--window")
        return runWindow(argc, argv);

    QCoreApplication app(argc, argv);
    // [ROUNDS [SCANS [both]]]: SCANS scans per process pool 8 x SCANS delays
    // per side; "both" also runs the window at the same priority as the engine.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const int scans = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bool bothPriorities = argc > 3 && QByteArray(argv[3]) == "both";
    const QList<bool> yields = bothPriorities ? QList<bool>{false, true} : QList<bool>{true};
    LabCa ca;
    if (!ca.ok()) {
        std::fprintf(stderr, "lab CA: %s\n", qPrintable(ca.error()));
        return 1;
    }
    QStringList edges;
    for (int i = 1; i <= kCleanEdges; ++i)
        edges << QStringLiteral("127.0.0.%1").arg(i * 29);
    RealLabSetup setup;
    for (const QString &ip : edges)
        setup.addresses << QHostAddress(ip);
    RealLab lab(ca, setup);
    if (!lab.start()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(lab.error()));
        return 1;
    }
    const ResponderThread responder(lab.responder());
    addTrustedRoots(ca.roots());
    QTemporaryDir dir;
    const QString prefsPath = dir.filePath(QStringLiteral("quorvel_scanner_prefs.json"));
    writeLabServerPrefs(lab, prefsPath);

    std::printf("Median delay (ms) over the lab's %d undelayed clean edges, %d scans each; command line before "
                "and after the window, window at its preset.\n\n",
                kCleanEdges, scans);
    std::printf("| round | preset | accessibility | window threads | CLI before | window | CLI after | window - CLI "
                "| window fps while scanning |\n|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    bool allOk = true;
    QList<QByteArray> phaseRows;
    QMap<QByteArray, Pooled> pooled; // by setting, in the order of the rows
    QList<QByteArray> settings;
    const auto settingName = [](const char *preset, bool accessible, bool yield) {
        return QByteArray(preset) + " | " + (accessible ? "bridge on" : "off") + " | "
               + (yield ? "yield (nice 19)" : "same priority");
    };
    for (int round = 1; round <= rounds; ++round) {
        for (const char *preset : {"original", "balanced", "performance"}) {
            for (const bool accessible : {false, true}) {
                for (const bool yield : yields) {
                    const Scan before = commandLineScan(lab, ca, scans);
                    const Scan window = windowScan(QString::fromLatin1(preset), accessible, yield, prefsPath, ca, scans);
                    const Scan after = commandLineScan(lab, ca, scans);
                    const QList<double> cliDelays = delaysOver(before, edges, scans) + delaysOver(after, edges, scans);
                    const QList<double> shownDelays = delaysOver(window, edges, scans);
                    const double cli = median(cliDelays);
                    const double shown = median(shownDelays);
                    const bool ok = before.ok && window.ok && after.ok && cliDelays.size() == 2 * scans * kCleanEdges
                                    && shownDelays.size() == scans * kCleanEdges;
                    allOk = allOk && ok;
                    const QByteArray setting = settingName(preset, accessible, yield);
                    if (!pooled.contains(setting))
                        settings << setting;
                    pooled[setting].cli << cliDelays;
                    pooled[setting].window << shownDelays;
                    std::printf("| %d | %s | %.1f | %.1f | %.1f | %+.1f | %.0f |%s\n", round, setting.constData(),
                                medianOver(before, edges, scans), shown, medianOver(after, edges, scans), shown - cli,
                                window.fps, ok ? "" : " (a scan failed or missed an edge)");
                    std::fflush(stdout);
                    const QByteArray config = QByteArray::number(round) + " | " + setting + " | ";
                    phaseRows << config + "window | " + QByteArray(window.phases).replace(' ', " | ") + " |";
                    phaseRows << config + "no window | " + headlessPhases(lab).replace(' ', " | ") + " |";
                }
            }
        }
    }
    std::printf("\nAll rounds pooled: median over every delay of the edges (%d per side and round for the window, "
                "twice that for the command line); the means beside them, since delays are whole milliseconds.\n\n"
                "| preset | accessibility | window threads | CLI median | window median | window - CLI | CLI mean | "
                "window mean | window - CLI (means) |\n|---|---|---|---|---|---|---|---|---|\n",
                scans * kCleanEdges);
    for (const QByteArray &setting : std::as_const(settings)) {
        const Pooled &p = pooled[setting];
        const double cli = median(p.cli);
        const double shown = median(p.window);
        const double cliMean = mean(p.cli);
        const double shownMean = mean(p.window);
        std::printf("| %s | %.1f | %.1f | %+.1f | %.2f | %.2f | %+.2f |\n", setting.constData(), cli, shown, shown - cli,
                    cliMean, shownMean, shownMean - cliMean);
    }
    std::printf("\nPassed probes, median ms per phase; engine thread's lateness on a 2 ms precise timer while "
                "scanning.\n\n| round | preset | accessibility | window threads | process | connect | TLS | "
                "upgrade | tunnel reply | engine lag p50 | engine lag p99 |\n|---|---|---|---|---|---|---|---|---|---|"
                "---|\n");
    for (const QByteArray &row : std::as_const(phaseRows))
        std::printf("| %s\n", row.constData());
    return allOk ? 0 : 1;
}
