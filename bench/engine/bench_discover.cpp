// Discovery benchmark on loopback; run inside a fresh network namespace:
//   unshare --net bash -c 'ip link set lo up; build/bench/engine/bench_discover [ROUNDS]'
//
// The lab lays out 127.16.0.0/12 for real: nginx answers on every address
// with a certificate for another name (TCP works, TLS fails), and the real
// server answers on every address of three /24s, the odd hosts of one of them
// held back. Figures:
// 1. The reference: a whole /24 scanned with the normal scan, for an ordinary
//    (TLS-failing) /24 and a clean one; the /12 scanned whole is estimated as
//    the ordinary /24's time x 4,096.
// 2. Discovery over the /12 on the engine thread: time to the first clean
//    /24 and to the end, probes sent, CPU of this process, what was found.
// 3. `mosswick-scan discover` over the /12 as people run it: wall time, CPU,
//    and whether it printed the three clean /24s.
//
// With --serve SECONDS it only keeps the lab up that long and prints how to
// run discovery against it.

#include "engine/discovery.h"
#include "engine/probe_pacer.h"
#include "engine/scan_engine.h"

#include "discovery_lab.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

const QString kBlock = QStringLiteral("127.16.0.0/12");
const QStringList kCleanSubnets = {"127.17.44", "127.24.130", "127.31.201"};
constexpr int kThrottled = 1;
constexpr int kSubnetsInBlock = 4096;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct WholeScan {
    double wallMs = 0;
    qsizetype clean = 0;
};

WholeScan scanWhole(const RealLab &lab, const QString &subnet)
{
    const RealLabSetup &s = lab.setup();
    QElapsedTimer wall;
    wall.start();
    const QList<ScanResult> clean = QCoro::waitFor(ScanEngine::instance().scanSubnet(
        subnet, ProbeTarget{s.domain, s.uuid, s.path, lab.port()}, std::make_shared<ScanAbort>(), ScanOptions{},
        ScanEvents{}));
    return {double(wall.nsecsElapsed()) / 1e6, clean.size()};
}

struct DiscoveryRun {
    double firstCleanMs = -1;
    double allCleanSampledMs = -1; // every clean /24 has a clean sample
    double samplingEndMs = 0;
    double endMs = 0;
    double cpuSeconds = 0;
    int probes = 0;
    QStringList subnets; // found clean, ranked
    qsizetype cleanAddresses = 0;
};

DiscoveryRun discoverInProcess(const RealLab &lab)
{
    const RealLabSetup &s = lab.setup();
    QList<quint32> subnets = subnetsOf({*parseBlock(kBlock).block});
    ScanOptions options;
    options.pacer = std::make_shared<ProbePacer>();
    const auto abort = std::make_shared<ScanAbort>();
    const AddressTest test = [target = ProbeTarget{s.domain, s.uuid, s.path, lab.port()}, abort, options](QString ip) {
        return testIpRealDelay(ip, target, abort, options);
    };
    DiscoveryRun run;
    QSet<QString> cleanSampled;
    QElapsedTimer wall;
    DiscoveryEvents events;
    events.onResult = [&](DiscoveryStage stage, const ScanResult &r) {
        const double now = double(wall.nsecsElapsed()) / 1e6;
        if (stage == DiscoveryStage::sampling) {
            run.samplingEndMs = now;
            if (r.ok) {
                if (run.firstCleanMs < 0)
                    run.firstCleanMs = now;
                cleanSampled.insert(r.ip.section(u'.', 0, 2));
                if (cleanSampled.size() == kCleanSubnets.size() && run.allCleanSampledMs < 0)
                    run.allCleanSampledMs = now;
            }
        }
    };
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    wall.start();
    const DiscoveryOutcome outcome = QCoro::waitFor(discoverOnEngine(subnets, test, {}, events));
    run.endMs = double(wall.nsecsElapsed()) / 1e6;
    run.cpuSeconds = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    run.probes = options.pacer->probesSent();
    for (const SubnetFinding &f : outcome.subnets)
        run.subnets << subnetName(f.subnet);
    run.cleanAddresses = outcome.clean.size();
    return run;
}

struct ChildRun {
    double wallMs = 0;
    double cpuSeconds = 0;
    QStringList subnets;
    qsizetype addresses = 0;
    int exitCode = -1;
};

ChildRun discoverInChild(const DiscoveryLab &lab, LabCa &ca)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    process.start(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                  {"discover", lab.link(), kBlock, "--ca", ca.rootPath(), "--json", "-q"});
    if (!process.waitForStarted(5000))
        return {};
    loop.exec();
    ChildRun run;
    run.wallMs = double(wall.nsecsElapsed()) / 1e6;
    run.cpuSeconds = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    run.exitCode = process.exitCode();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.contains("subnet"))
            run.subnets << o.value("subnet").toString();
        else if (o.contains("ip"))
            ++run.addresses;
    }
    return run;
}

QString expected()
{
    QStringList names;
    for (const QString &s : kCleanSubnets)
        names << s + QStringLiteral(".0/24");
    names.sort();
    return names.join(u' ');
}

QString sortedJoined(QStringList names)
{
    names.sort();
    return names.join(u' ');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // mosswick-scan records its runs as users' runs are, in a history of its own.
    QTemporaryDir historyDir;
    qputenv("MOSSWICK_HISTORY", QFile::encodeName(historyDir.filePath("history.sqlite")));
    const bool serveOnly = argc > 2 && qstrcmp(argv[1], "--serve") == 0;
    const int rounds = argc > 1 && !serveOnly ? std::max(1, atoi(argv[1])) : 1;
    LabCa ca;
    if (!ca.ok()) {
        std::fprintf(stderr, "lab CA: %s\n", qPrintable(ca.error()));
        return 1;
    }
    addTrustedRoots(ca.roots());
    DiscoveryLab lab(ca, kCleanSubnets, kThrottled);
    if (!lab.start()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(lab.error()));
        return 1;
    }
    if (serveOnly) {
        std::printf("%s discover '%s' %s --ca %s\n", MOSSWICK_SCAN_PROGRAM, qPrintable(lab.link()), qPrintable(kBlock),
                    qPrintable(ca.rootPath()));
        std::fflush(stdout);
        QTimer::singleShot(std::max(1, atoi(argv[2])) * 1000, &app, &QCoreApplication::quit);
        return app.exec();
    }

    std::printf("lab: %s, clean /24s %s (odd hosts of %s.0/24 held back)\n", qPrintable(kBlock),
                qPrintable(expected()), qPrintable(kCleanSubnets[kThrottled]));
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        const WholeScan ordinary = scanWhole(lab.lab(), QStringLiteral("127.20.99."));
        const WholeScan clean = scanWhole(lab.lab(), kCleanSubnets[0]);
        std::printf("  reference: whole /24 scan %.0f ms (TLS-failing, %lld clean), %.0f ms (clean, %lld clean);\n"
                    "             the /12 whole estimated at %.0f s\n",
                    ordinary.wallMs, qint64(ordinary.clean), clean.wallMs, qint64(clean.clean),
                    ordinary.wallMs * kSubnetsInBlock / 1000);

        const DiscoveryRun d = discoverInProcess(lab.lab());
        std::printf("  discovery (engine): first clean /24 at %.1f s, all three sampled clean at %.1f s, sampling "
                    "ended %.1f s, end %.1f s;\n"
                    "             %d probes, CPU %.1f s (this process), %lld clean addresses, found %s (%s)\n",
                    d.firstCleanMs / 1000, d.allCleanSampledMs / 1000, d.samplingEndMs / 1000, d.endMs / 1000,
                    d.probes, d.cpuSeconds, qint64(d.cleanAddresses), qPrintable(d.subnets.join(u' ')),
                    sortedJoined(d.subnets) == expected() ? "as laid out" : "NOT as laid out");
        std::printf("             speed-up against the whole /12: %.0fx\n",
                    ordinary.wallMs * kSubnetsInBlock / d.endMs);

        const ChildRun c = discoverInChild(lab, ca);
        std::printf("  mosswick-scan discover: wall %.1f s, CPU %.1f s, exit %d, %lld addresses, found %s (%s)\n",
                    c.wallMs / 1000, c.cpuSeconds, c.exitCode, qint64(c.addresses), qPrintable(c.subnets.join(u' ')),
                    sortedJoined(c.subnets) == expected() ? "as laid out" : "NOT as laid out");
        std::fflush(stdout);
    }
    return 0;
}
