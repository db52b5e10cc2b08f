// Scan benchmarks on loopback; run inside a fresh network namespace:
//   unshare --net bash -c 'ip link set lo up; build-engine/bench/engine/bench_scan'
//
// 1. All-clean /24 (nginx + v2ray behind every 127.0.0.x): wall time of the
//    scan against the floor 254/12 x (3p + 120 ms), p = one probe measured
//    alone, and CPU seconds per verified address (this process; the peers'
//    CPU is shown apart).
// 2. A /24 where nothing listens: total wall time.

#include "engine/vless_scanner.h"

#include "lab_ports.h"
#include "real_lab.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// utime + stime of the lab's nginx and v2ray processes.
double childCpuSeconds()
{
    double total = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!pid.toInt() || pid.toInt() == getpid())
            continue;
        QFile cmd("/proc/" + pid + "/cmdline");
        QFile stat("/proc/" + pid + "/stat");
        if (!cmd.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmd.readAll();
        const QByteArray program = line.left(line.indexOf(char(0)));
        if (!program.endsWith("nginx") && !program.endsWith("v2ray"))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() > 15)
            total += double(fields[13].toLongLong() + fields[14].toLongLong()) / double(ticks);
    }
    return total;
}

struct ScanRun {
    QList<ScanResult> clean;
    double wallMs;
    double cpu;
};

ScanRun scan(const QString &domain, const QString &uuid, const QString &path, quint16 port)
{
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const QList<ScanResult> clean = QCoro::waitFor(scanSubnet(
        std::make_shared<ScanAbort>(), domain, [](int, int, const ScanResult &) {}, path, port,
        [] { return false; }, QStringLiteral("127.0.0."), uuid));
    return {clean, double(wall.nsecsElapsed()) / 1e6, cpuSeconds() - cpuBefore};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    LabCa ca;
    if (!ca.ok()) {
        std::fprintf(stderr, "lab CA: %s\n", qPrintable(ca.error()));
        return 1;
    }
    addTrustedRoots(ca.roots());

    RealLabSetup setup;
    for (int host = 1; host <= 254; ++host)
        setup.addresses << QHostAddress(QStringLiteral("127.0.0.%1").arg(host));
    RealLab lab(ca, setup);
    if (!lab.start()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(lab.error()));
        return 1;
    }
    const RealLabSetup &s = lab.setup();

    // p: one probe alone (median of 21, after a warm-up).
    QList<double> singles;
    for (int i = 0; i < 22; ++i) {
        QElapsedTimer t;
        t.start();
        const ScanResult r = QCoro::waitFor(runSingleProbe("127.0.0.1", s.domain, s.uuid, nullptr, s.path, lab.port()));
        if (!r.ok) {
            std::fprintf(stderr, "single probe failed\n");
            return 1;
        }
        if (i > 0)
            singles << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(singles.begin(), singles.end());
    const double p = singles[singles.size() / 2];
    const double floorMs = 254.0 / 12.0 * (3 * p + 120.0);

    const double peersBefore = childCpuSeconds();
    const ScanRun clean = scan(s.domain, s.uuid, s.path, lab.port());
    const double peersCpu = childCpuSeconds() - peersBefore;
    std::printf("all-clean /24: %lld clean of 254\n", qint64(clean.clean.size()));
    std::printf("  one probe alone p (median)   %8.2f ms\n", p);
    std::printf("  scan wall time               %8.1f ms\n", clean.wallMs);
    std::printf("  floor 254/12 x (3p + 120 ms) %8.1f ms\n", floorMs);
    std::printf("  ratio wall / floor           %8.3f\n", clean.wallMs / floorMs);
    std::printf("  scanner CPU per verified     %8.2f ms (%.3f s total)\n",
                clean.clean.isEmpty() ? 0.0 : 1000.0 * clean.cpu / double(clean.clean.size()), clean.cpu);
    std::printf("  nginx + v2ray CPU            %8.3f s\n", peersCpu);

    const ScanRun nothing = scan(s.domain, s.uuid, s.path, freePort());
    std::printf("nothing-listens /24: %lld clean, wall %.1f ms, CPU %.3f s\n", qint64(nothing.clean.size()),
                nothing.wallMs, nothing.cpu);
    return 0;
}
