// Scan benchmarks on loopback; run inside a fresh network namespace:
//   unshare --net bash -c 'ip link set lo up; build/bench/engine/bench_scan [ROUNDS]'
//
// 1. All-clean /24 (nginx + v2ray behind every 127.0.0.x): wall time and CPU
//    per address of `mosswick-scan scan` against the Python reference scanner
//    (reference_scan.py: same algorithm, 12 threads, stdlib ssl), in
//    alternating runs.
// 2. Delay truth: the delays a scan on the engine thread reports for the
//    /24's addresses against the same addresses probed alone by the
//    reference, with the calling thread idle and with it busy 15 ms of every
//    16. A whole /24, as users scan: on a few addresses the twelve workers'
//    simultaneous start would weigh far more than it does in a real scan.
// 3. A /24 where nothing listens: wall time of a scan on the engine thread.
//
// With --serve SECONDS it only keeps the all-clean /24 up that long and prints
// how to scan it (for a profiler run by hand in the same namespace). With
// --before SCANNER (another build of mosswick-scan, e.g. one copied aside
// before a change) part 1 runs it too, in the same alternation.

#include "engine/scan_engine.h"

#include "lab_ports.h"
#include "real_lab.h"
#include "child_run.h"
#include "responder_thread.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype(fraction * double(values.size() - 1) + 0.5)];
}

// ip -> delay of the clean addresses in JSON lines ({"ip", "ok"?, "delayMs"}).
QHash<QString, double> cleanDelays(const QByteArray &jsonLines)
{
    QHash<QString, double> out;
    for (const QByteArray &line : jsonLines.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.isEmpty() && o.value("ok").toBool(true))
            out.insert(o.value("ip").toString(), o.value("delayMs").toDouble());
    }
    return out;
}

QStringList referenceArgs(const RealLab &lab, LabCa &ca, const QString &subnet, int workers, int hosts)
{
    const RealLabSetup &s = lab.setup();
    return {QStringLiteral(MOSSWICK_REFERENCE_SCAN), s.domain, s.uuid, s.path, subnet, QString::number(lab.port()),
            "--ca", ca.rootPath(), "--workers", QString::number(workers), "--hosts", QString::number(hosts)};
}

// What the scan's calling thread does meanwhile. Busy means 15 ms of every
// 16 ms frame, as a window at full effects might: either blocked (its event
// loop unavailable, no CPU taken) or spinning (also taking one of the cores
// that the engine, nginx and v2ray share).
enum class Caller { idle, blocked, spinning };

QHash<QString, double> engineScan(const RealLab &lab, const QString &subnet, Caller caller, double *wallMs = nullptr)
{
    QTimer busy;
    busy.setTimerType(Qt::PreciseTimer);
    QObject::connect(&busy, &QTimer::timeout, [caller] {
        if (caller == Caller::blocked) {
            QThread::usleep(15'000);
            return;
        }
        QElapsedTimer spin;
        spin.start();
        while (spin.nsecsElapsed() < 15'000'000) {
        }
    });
    if (caller != Caller::idle)
        busy.start(16);
    const RealLabSetup &s = lab.setup();
    QElapsedTimer wall;
    wall.start();
    const QList<ScanResult> clean = QCoro::waitFor(ScanEngine::instance().scanSubnet(
        subnet, ProbeTarget{s.domain, s.uuid, s.path, lab.port()}, std::make_shared<ScanAbort>(), ScanOptions{},
        ScanEvents{}));
    if (wallMs)
        *wallMs = double(wall.nsecsElapsed()) / 1e6;
    QHash<QString, double> out;
    for (const ScanResult &r : clean)
        out.insert(r.ip, r.delayMs);
    return out;
}

// scan delay - alone delay, per address both saw clean.
QList<double> differences(const QHash<QString, double> &scan, const QHash<QString, double> &alone)
{
    QList<double> out;
    for (auto it = scan.cbegin(); it != scan.cend(); ++it)
        if (alone.contains(it.key()))
            out << it.value() - alone.value(it.key());
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool serveOnly = argc > 2 && qstrcmp(argv[1], "--serve") == 0;
    QString before;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--before") == 0)
            before = QString::fromLocal8Bit(argv[i + 1]);
    const int rounds = argc > 1 && !serveOnly && qstrcmp(argv[1], "--before") != 0 ? std::max(1, atoi(argv[1])) : 3;
    LabCa ca;
    if (!ca.ok()) {
        std::fprintf(stderr, "lab CA: %s\n", qPrintable(ca.error()));
        return 1;
    }
    addTrustedRoots(ca.roots());

    RealLabSetup wide;
    for (int host = 1; host <= 254; ++host)
        wide.addresses << QHostAddress(QStringLiteral("127.0.0.%1").arg(host));
    RealLab lab(ca, wide);
    if (!lab.start()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(lab.error()));
        return 1;
    }
    const ResponderThread wideResponder(lab.responder());
    if (serveOnly) {
        std::printf("%s scan '%s' 127.0.0. --ca %s\n", MOSSWICK_SCAN_PROGRAM, qPrintable(lab.link()),
                    qPrintable(ca.rootPath()));
        std::fflush(stdout);
        QTimer::singleShot(std::max(1, atoi(argv[2])) * 1000, &app, &QCoreApplication::quit);
        return app.exec();
    }

    // 1. mosswick-scan against the reference, alternating.
    std::printf("all-clean /24, %d alternating rounds\n", rounds);
    std::printf("  %-14s %10s %12s %6s %8s\n", "scanner", "wall ms", "CPU ms/addr", "user", "clean");
    QList<double> oursWall, refWall, oursCpu, refCpu, beforeWall, beforeCpu;
    for (int round = 0; round < rounds; ++round) {
        if (!before.isEmpty()) {
            const ChildRun earlier = runChild(before, {"scan", lab.link(), "127.0.0.", "--ca", ca.rootPath(), "--json",
                                                       "--no-history"});
            std::printf("  %-14s %10.1f %12.2f %5.0f%% %8lld\n", "before", earlier.wallMs,
                        1000 * earlier.cpuSeconds / 254, 100 * earlier.userShare,
                        qint64(cleanDelays(earlier.out).size()));
            beforeWall << earlier.wallMs;
            beforeCpu << 1000 * earlier.cpuSeconds / 254;
        }
        const ChildRun ours = runChild(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                                       {"scan", lab.link(), "127.0.0.", "--ca", ca.rootPath(), "--json", "--no-history"});
        const ChildRun ref = runChild(QStringLiteral("python3"), referenceArgs(lab, ca, "127.0.0.", 12, 254));
        const qsizetype oursClean = cleanDelays(ours.out).size();
        const qsizetype refClean = cleanDelays(ref.out).size();
        std::printf("  %-14s %10.1f %12.2f %5.0f%% %8lld\n", "mosswick-scan", ours.wallMs,
                    1000 * ours.cpuSeconds / 254, 100 * ours.userShare, qint64(oursClean));
        std::printf("  %-14s %10.1f %12.2f %5.0f%% %8lld\n", "reference.py", ref.wallMs, 1000 * ref.cpuSeconds / 254,
                    100 * ref.userShare, qint64(refClean));
        oursWall << ours.wallMs;
        refWall << ref.wallMs;
        oursCpu << 1000 * ours.cpuSeconds / 254;
        refCpu << 1000 * ref.cpuSeconds / 254;
    }
    std::printf("  median wall: mosswick-scan %.1f ms, reference %.1f ms, ratio %.3f\n", percentile(oursWall, 0.5),
                percentile(refWall, 0.5), percentile(oursWall, 0.5) / percentile(refWall, 0.5));
    std::printf("  median CPU per address: mosswick-scan %.2f ms, reference %.2f ms\n", percentile(oursCpu, 0.5),
                percentile(refCpu, 0.5));
    if (!before.isEmpty())
        std::printf("  before: median wall %.1f ms, median CPU per address %.2f ms\n", percentile(beforeWall, 0.5),
                    percentile(beforeCpu, 0.5));

    // 2. Delay truth on the same /24.
    std::printf("delay truth, the all-clean /24\n");
    const char *names[] = {"idle", "blocked", "spinning"};
    QList<double> diffs[3], delays[3], referenceDiffs;
    for (int round = 0; round < rounds; ++round) {
        const QHash<QString, double> alone =
            cleanDelays(runChild(QStringLiteral("python3"), referenceArgs(lab, ca, "127.0.0.", 1, 254)).out);
        // The reference's own 12 workers against it alone: what probing twelve
        // at a time costs on this machine, whoever the scanner is.
        const QHash<QString, double> reference12 =
            cleanDelays(runChild(QStringLiteral("python3"), referenceArgs(lab, ca, "127.0.0.", 12, 254)).out);
        referenceDiffs += differences(reference12, alone);
        std::printf("  round %d: alone %lld clean, median %.1f ms; reference x12 median %.1f ms", round + 1,
                    qint64(alone.size()), percentile(alone.values(), 0.5), percentile(reference12.values(), 0.5));
        for (Caller caller : {Caller::idle, Caller::blocked, Caller::spinning}) {
            const int i = int(caller);
            const QHash<QString, double> scan = engineScan(lab, "127.0.0.", caller);
            diffs[i] += differences(scan, alone);
            delays[i] += scan.values();
            std::printf("; caller %s %lld clean, median %.1f ms", names[i], qint64(scan.size()),
                        percentile(scan.values(), 0.5));
        }
        std::printf("\n");
    }
    std::printf("  reference x12   scan - alone: median %+6.1f ms, p95 %+6.1f ms\n", percentile(referenceDiffs, 0.5),
                percentile(referenceDiffs, 0.95));
    for (int i = 0; i < 3; ++i)
        std::printf("  caller %-8s scan - alone: median %+6.1f ms, p95 %+6.1f ms; median delay moved by %+5.1f ms "
                    "from the idle caller's\n",
                    names[i], percentile(diffs[i], 0.5), percentile(diffs[i], 0.95),
                    percentile(delays[i], 0.5) - percentile(delays[0], 0.5));

    // 3. Nothing listens.
    for (int round = 0; round < rounds; ++round) {
        double wallMs = 0;
        const QHash<QString, double> found = engineScan(lab, "127.0.2.", Caller::idle, &wallMs);
        std::printf("nothing-listens /24: %lld clean, wall %.1f ms\n", qint64(found.size()), wallMs);
    }
    return 0;
}
