// Silent ranges: what the reachability sweep costs and saves, on loopback with
// iptables dropping every packet to chosen ranges. Run as root (or with
// CAP_NET_ADMIN) inside a fresh network namespace:
//   unshare --net bash -c 'ip link set lo up; build/bench/engine/bench_reach [--no-before] [--rounds N] [--truth-only]'
//
// 1. mosswick-scan scan over a dropped /24, with the sweep (default) and
//    without it (--connects 0, how every scan ran before: twelve workers each
//    waiting out the 5 s connect limit; about two minutes, skipped with
//    --no-before).
// 2. A dropped /20 (4,064 addresses): wall time, the /16 estimated from it
//    (16 x the time less the 2 s tail, plus the tail), and the scanner's CPU
//    per dropped address.
// 3. The lab /24 (nginx + v2ray behind every 127.0.0.x) scanned whole, then
//    with its upper half dropped: the time added, and whether exactly the
//    lower half's addresses were found.
// 4. Delay truth: each address's delay against the same address probed alone
//    by the reference scanner (reference_scan.py, one worker), for a single
//    worker and for twelve, without the sweep and with it, and with it while
//    a dropped /20 is swept in the same run (its addresses interleaved with
//    the lab's, so that hundreds of connects are in flight throughout); the
//    twelve-worker runs alternate for --rounds N (default 3).
// 5. mosswick-scan discover over a /12 laid out for real where all but three
//    clean /24s are dropped.

#include "engine/scan_engine.h"

#include "child_run.h"
#include "discovery_lab.h"
#include "dropped_range.h"
#include "real_lab.h"
#include "responder_thread.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double seconds(const ChildRun &run)
{
    return run.wallMs / 1000;
}

ChildRun scanner(const QStringList &args)
{
    return runChild(QStringLiteral(MOSSWICK_SCAN_PROGRAM), args);
}

// ip -> delay of the clean addresses in JSON lines.
QHash<QString, double> cleanDelays(const QByteArray &jsonLines)
{
    QHash<QString, double> out;
    for (const QByteArray &line : jsonLines.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.isEmpty() && o.value("ok").toBool(true))
            out.insert(o.value("ip").toString(),
                       o.contains("delay_ms") ? o.value("delay_ms").toDouble() : o.value("delayMs").toDouble());
    }
    return out;
}

QStringList hosts(const QString &prefix, int first, int last)
{
    QStringList out;
    for (int host = first; host <= last; ++host)
        out << prefix + QString::number(host);
    return out;
}

QStringList blockHosts(int secondOctet, int thirdFirst, int subnets)
{
    QStringList out;
    for (int s = 0; s < subnets; ++s)
        out += hosts(QStringLiteral("127.%1.%2.").arg(secondOctet).arg(thirdFirst + s), 1, 254);
    return out;
}

// One lab address after every `every` addresses of `filler`.
QStringList interleaved(const QStringList &lab, const QStringList &filler, int every)
{
    QStringList out;
    qsizetype f = 0;
    for (const QString &ip : lab) {
        for (int i = 0; i < every && f < filler.size(); ++i)
            out << filler[f++];
        out << ip;
    }
    out += filler.mid(f);
    return out;
}

// The engine's pool over `addresses`, as a scan runs it: ip -> delay of the clean ones.
QHash<QString, double> engineRun(const RealLab &lab, const QStringList &addresses, int workers, bool sweep)
{
    const RealLabSetup &s = lab.setup();
    const ProbeTarget target{s.domain, s.uuid, s.path, lab.port()};
    const auto abort = std::make_shared<ScanAbort>();
    ScanOptions options;
    options.workers = workers;
    options.connects = sweep ? kDefaultConnects : 0;
    const AddressTest test = [target, abort, options](QString ip) { return testIpRealDelay(ip, target, abort, options); };
    QHash<QString, double> clean;
    const PoolResult keep = [&clean](qsizetype, const ScanResult &r) {
        if (r.ok)
            clean.insert(r.ip, r.delayMs);
    };
    QCoro::waitFor(testInOrderOnEngine(AddressSequence::of(addresses), workers, test, nullptr, keep,
                                       SweepOptions::of(target.port, options, abort)));
    return clean;
}

struct Truth {
    double medianDelay = 0;
    double medianMinusAlone = 0;
    qsizetype clean = 0;
};

Truth against(const QHash<QString, double> &scan, const QHash<QString, double> &alone, const QStringList &only)
{
    QList<double> delays, differences;
    for (const QString &ip : only) {
        if (!scan.contains(ip))
            continue;
        delays << scan.value(ip);
        if (alone.contains(ip))
            differences << scan.value(ip) - alone.value(ip);
    }
    return {median(delays), median(differences), delays.size()};
}

const char *verdict(bool met)
{
    return met ? "meets" : "MISSES";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool withBefore = !arguments.contains(QStringLiteral("--no-before"));
    const bool truthOnly = arguments.contains(QStringLiteral("--truth-only")); // part 4 alone
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int truthRounds = roundsAt > 0 && roundsAt + 1 < arguments.size() ? std::max(1, arguments[roundsAt + 1].toInt()) : 3;
    QTemporaryDir historyDir; // the scanner records nothing of the user's
    qputenv("MOSSWICK_HISTORY", QFile::encodeName(historyDir.filePath("history.sqlite")));
    if (!onlyLoopback()) {
        std::fprintf(stderr, "run me inside a network namespace with only lo (see the top of the source)\n");
        return 1;
    }
    LabCa ca;
    if (!ca.ok()) {
        std::fprintf(stderr, "lab CA: %s\n", qPrintable(ca.error()));
        return 1;
    }
    addTrustedRoots(ca.roots());
    const QString silentLink = QStringLiteral("vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@edge.lab.test:443?path=/ws");

    // 1 and 2: dropped ranges through the command line.
    if (!truthOnly) {
        const DroppedRange dropped24(QStringLiteral("127.0.1.0/24"));
        const DroppedRange dropped20(QStringLiteral("127.1.0.0/20"));
        if (!dropped24.ok() || !dropped20.ok()) {
            std::fprintf(stderr, "iptables: %s\n", qPrintable(dropped24.error() + dropped20.error()));
            return 1;
        }
        const ChildRun after = scanner({"scan", silentLink, "127.0.1.", "-q"});
        std::printf("dropped /24:   with the sweep %6.1f s (goal <= 3 s: %s)", seconds(after), verdict(seconds(after) <= 3));
        if (withBefore) {
            const ChildRun before = scanner({"scan", silentLink, "127.0.1.", "-q", "--connects", "0"});
            std::printf(", without it (as before) %6.1f s", seconds(before));
        }
        std::printf("\n");
        const ChildRun wide = scanner({"scan", silentLink, "127.1.0.0/20", "-q"});
        const double perAddressMs = 1000 * wide.cpuSeconds / 4064;
        // The sweep starts connects at a steady pace and ends one limit (2 s)
        // after the last: sixteen /20s take sixteen times the pace, one tail.
        const double sixteen = 16 * (seconds(wide) - 2) + 2;
        std::printf("dropped /20:   %6.1f s (goal <= 30 s: %s); a dropped /16 estimated at %.0f s (goal <= 300 s: %s)\n",
                    seconds(wide), verdict(seconds(wide) <= 30), sixteen, verdict(sixteen <= 300));
        std::printf("CPU per dropped address: %.3f ms (goal <= 0.2 ms: %s; the scanner's user + system time)\n",
                    perAddressMs, verdict(perAddressMs <= 0.2));
        std::fflush(stdout);
    }

    // 3 and 4: the all-clean lab /24.
    {
        RealLabSetup wide;
        for (int host = 1; host <= 254; ++host)
            wide.addresses << QHostAddress(QStringLiteral("127.0.0.%1").arg(host));
        RealLab lab(ca, wide);
        if (!lab.start()) {
            std::fprintf(stderr, "lab: %s\n", qPrintable(lab.error()));
            return 1;
        }
        const ResponderThread responder(lab.responder());
        const QStringList scanArgs = {"scan", lab.link(), "127.0.0.", "--ca", ca.rootPath(), "--json", "-q"};
        const ChildRun whole = truthOnly ? ChildRun{} : scanner(scanArgs);
        ChildRun half;
        if (!truthOnly) {
            const DroppedRange upper(QStringLiteral("127.0.0.128/25"));
            half = scanner(scanArgs);
        }
        QStringList found = cleanDelays(half.out).keys();
        found.sort();
        QStringList lower = hosts(QStringLiteral("127.0.0."), 1, 127);
        lower.sort();
        if (!truthOnly)
            std::printf("lab /24: whole %.1f s (%lld clean); upper half dropped %.1f s (%lld clean, %s), %+.1f s "
                    "(goal <= +3 s: %s)\n",
                    seconds(whole), qint64(cleanDelays(whole.out).size()), seconds(half), qint64(found.size()),
                    found == lower ? "exactly the lower half" : "NOT the lower half", seconds(half) - seconds(whole),
                    verdict(seconds(half) - seconds(whole) <= 3 && found == lower));
        std::fflush(stdout);

        const QStringList labHosts = hosts(QStringLiteral("127.0.0."), 1, 254);
        const QStringList args = {QStringLiteral(MOSSWICK_REFERENCE_SCAN), lab.setup().domain, lab.setup().uuid,
                                  lab.setup().path, "127.0.0.", QString::number(lab.port()), "--ca", ca.rootPath(),
                                  "--workers", "1", "--hosts", "254"};
        const QHash<QString, double> alone = cleanDelays(runChild(QStringLiteral("python3"), args).out);
        std::printf("delay truth (lab /24, %lld addresses clean probed alone by the reference, median %.1f ms):\n",
                    qint64(alone.size()), median(alone.values()));
        std::printf("  %-44s %14s %16s %8s\n", "run", "median delay", "median - alone", "clean");
        const auto row = [&](const char *name, const Truth &t) {
            std::printf("  %-44s %11.1f ms %+13.1f ms %8lld\n", name, t.medianDelay, t.medianMinusAlone, qint64(t.clean));
            std::fflush(stdout);
        };
        row("one worker, no sweep (before)", against(engineRun(lab, labHosts, 1, false), alone, labHosts));
        row("one worker, sweep (after)", against(engineRun(lab, labHosts, 1, true), alone, labHosts));
        // Twelve workers, the three kinds of run alternating, so that the
        // load of a shared machine falls on all three alike.
        const DroppedRange dropped20(QStringLiteral("127.1.0.0/20"));
        const QStringList mixed = interleaved(labHosts, blockHosts(1, 0, 16), 16);
        QList<double> before, after, busy;
        for (int round = 1; round <= truthRounds; ++round) {
            const Truth b = against(engineRun(lab, labHosts, 12, false), alone, labHosts);
            row(qPrintable(QStringLiteral("twelve workers, no sweep (before) #%1").arg(round)), b);
            const Truth a = against(engineRun(lab, labHosts, 12, true), alone, labHosts);
            row(qPrintable(QStringLiteral("twelve workers, sweep (after) #%1").arg(round)), a);
            const Truth m = against(engineRun(lab, mixed, 12, true), alone, labHosts);
            row(qPrintable(QStringLiteral("twelve, sweep, a dropped /20 mixed in #%1").arg(round)), m);
            // The same sweep in another process meanwhile: what the machine
            // (kernel, cores) pays for it, whatever thread sends it.
            QProcess other;
            other.start(QStringLiteral(MOSSWICK_SCAN_PROGRAM), {"scan", silentLink, "127.1.0.0/20", "-q"});
            other.waitForStarted();
            QThread::msleep(2500); // its sweep at full width
            const Truth o = against(engineRun(lab, labHosts, 12, true), alone, labHosts);
            row(qPrintable(QStringLiteral("twelve, sweep, /20 swept by another process #%1").arg(round)), o);
            other.kill();
            other.waitForFinished();
            before << b.medianDelay;
            after << a.medianDelay;
            busy << m.medianDelay;
        }
        std::printf("  medians of the rounds: before %.1f ms, after %.1f ms, with the dropped /20 %.1f ms\n",
                    median(before), median(after), median(busy));
        // Upward is what a disturbed stopwatch looks like; downward, the lab's
        // tests overlapping less while they trickle in between the silent ones.
        std::printf("  with the dropped /20 the lab's median moved by %+.1f ms from the lab alone (goal: not up by "
                    "more than 2 ms: %s)\n",
                    median(busy) - median(after), verdict(median(busy) - median(after) <= 2));
        std::printf("  the sweep moved the twelve-worker median by %+.1f ms\n", median(after) - median(before));
        std::fflush(stdout);
    }

    // 5: discovery over a /12 where only three /24s answer.
    if (!truthOnly) {
        const QStringList clean = {"127.17.44", "127.24.130", "127.31.201"};
        DiscoveryLab lab(ca, clean);
        if (!lab.start()) {
            std::fprintf(stderr, "discovery lab: %s\n", qPrintable(lab.error()));
            return 1;
        }
        QStringList kept;
        for (const QString &subnet : clean)
            kept << subnet + QStringLiteral(".0/24");
        const DroppedRange dropped(QStringLiteral("127.16.0.0/12"), kept);
        const ChildRun run = scanner({"discover", lab.link(), "127.16.0.0/12", "--ca", ca.rootPath(), "--json", "-q"});
        QStringList subnets;
        for (const QByteArray &line : run.out.split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains("subnet"))
                subnets << o.value("subnet").toString();
        }
        subnets.sort();
        kept.sort();
        std::printf("discover over a /12 with all but three /24s dropped: %.1f s (goal <= 60 s: %s), CPU %.1f s, "
                    "found %s (%s)\n",
                    seconds(run), verdict(seconds(run) <= 60), run.cpuSeconds, qPrintable(subnets.join(u' ')),
                    subnets == kept ? "the three" : "NOT the three");
    }
    return 0;
}
