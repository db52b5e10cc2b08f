// Scan history benchmarks, on a file in a temporary folder:
//
// 1. Recording a /24 scan's 254 outcomes: the hand-over on the scan's thread,
//    the one transaction on the writer's thread, and what a scan waits for in
//    all (hand-over until written), and as mosswick-scan does: a writer of its
//    own, opened during the scan, given the run and ended (its thread stops
//    and SQLite folds the WAL back), into a history already holding 50 scans.
//    Goal: under 5 ms.
// 2. `mosswick-scan history` over 100,000 stored outcomes of one server (394
//    scans of 254 addresses over eight /24s): the command in-process, from
//    opening the file to the last line printed. Goal: under 50 ms.
// 3. File size per 10,000 outcomes (WAL folded back in, as after a run).

#include "history/history_store.h"
#include "history/history_writer.h"
#include "scan_cli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace mosswick;
using namespace mosswick::history;

namespace {

const VlessConfig kConfig{QStringLiteral("5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69"), 443,
                          QStringLiteral("edge.example.test"), QStringLiteral("/ws")};

const QString kLink = QStringLiteral("vless://5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69@edge.example.test:443"
                                     "?type=ws&security=tls&path=%2Fws#bench");

// A /24 as scans see it: about one in eight clean (20-300 ms), the rest
// refused, timed out or failing TLS or the upgrade.
ScanRecord slash24(int subnet, const QDateTime &at, QRandomGenerator &random)
{
    ScanRecord scan;
    scan.server = history::serverKeyOf(kConfig);
    scan.startedAt = at;
    scan.finishedAt = at.addSecs(20);
    scan.ranges = {QStringLiteral("198.51.%1").arg(subnet)};
    static const ProbeFailure kFailures[] = {ProbeFailure::connectTimeout, ProbeFailure::refused,
                                             ProbeFailure::tlsOther, ProbeFailure::upgradeRefused};
    for (int host = 1; host <= 254; ++host) {
        Outcome o;
        o.ip = QStringLiteral("198.51.%1.%2").arg(subnet).arg(host);
        o.clean = random.bounded(8) == 0;
        o.delayMs = o.clean ? 20 + int(random.bounded(280)) : 0;
        o.failure = o.clean ? ProbeFailure::none : kFailures[random.bounded(4)];
        scan.outcomes << o;
    }
    return scan;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// CPU time of the whole process (this thread and the writer's) in ms: the
// machine is shared, so wall times swing with its load and CPU times less.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figures {
    double median = 0, p95 = 0, worst = 0;
};

Figures summary(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double f) { return values[qsizetype(f * double(values.size() - 1))]; };
    return {at(0.5), at(0.95), values.last()};
}

void print(const char *what, const Figures &f, const char *goal)
{
    std::printf("  %-46s median %7.3f ms  p95 %7.3f ms  worst %7.3f ms  %s\n", what, f.median, f.p95, f.worst, goal);
}

void recording(const QString &file, int rounds)
{
    QRandomGenerator random(24);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        HistoryStore seed(file);
        for (int i = 0; i < 50; ++i)
            seed.record(slash24(i % 8, now.addSecs(-3600 * (50 - i)), random));
    }
    QList<double> handOver, written, transaction, wholeProcess, wholeProcessCpu;
    HistoryWriter writer(file, {90, 100000});
    HistoryStore direct(file);
    direct.setRetention({90, 100000});
    direct.open();
    for (int i = 0; i < rounds; ++i) {
        ScanRecord scan = slash24(i % 8, now, random);
        QElapsedTimer clock;
        clock.start();
        writer.record(scan);
        handOver << ms(clock.nsecsElapsed());
        writer.waitForIdle();
        written << ms(clock.nsecsElapsed());

        clock.restart();
        direct.record(scan);
        transaction << ms(clock.nsecsElapsed());

        // mosswick-scan: a writer of its own, opened while the scan runs; the
        // scan's end waits for the record and the writer's end.
        std::optional<HistoryWriter> once(std::in_place, file, Retention{90, 100000});
        once->waitForIdle();
        clock.restart();
        const double cpuBefore = cpuMs();
        once->record(scan);
        once.reset();
        wholeProcess << ms(clock.nsecsElapsed());
        wholeProcessCpu << cpuMs() - cpuBefore;
    }
    std::printf("1. recording a /24 scan (254 outcomes, %d rounds, history of 50+ scans)\n", rounds);
    print("hand-over on the scan's thread", summary(handOver), "");
    print("one transaction (store.record)", summary(transaction), "");
    print("hand-over until written (writer kept open)", summary(written), "goal < 5 ms");
    print("record, then end the writer (mosswick-scan)", summary(wholeProcess), "goal < 5 ms");
    print("  the same, CPU time", summary(wholeProcessCpu), "");
    if (!writer.problem().isEmpty())
        std::printf("  problem: %s\n", qPrintable(writer.problem()));
}

void query(const QString &file, int rounds)
{
    QRandomGenerator random(100);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    constexpr int kScans = 394; // 100,076 outcomes
    {
        HistoryStore seed(file);
        seed.setRetention({90, 100000});
        for (int i = 0; i < kScans; ++i)
            seed.record(slash24(i % 8, now.addSecs(-600 * (kScans - i)), random));
    }
    qputenv("MOSSWICK_HISTORY", file.toUtf8());
    QList<double> command, commandCpu, figures, process;
    QString out, err;
    for (int i = 0; i < rounds; ++i) {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuMs();
        cli::run({QStringLiteral("history"), kLink}, {o, e});
        o.flush();
        command << ms(clock.nsecsElapsed());
        commandCpu << cpuMs() - cpuBefore;

        QProcess program;
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        clock.restart();
        program.start(QStringLiteral(MOSSWICK_SCAN_PROGRAM), {QStringLiteral("history"), kLink});
        program.waitForFinished();
        process << ms(clock.nsecsElapsed());

        clock.restart();
        HistoryStore store(file);
        QList<AddressFigures> all;
        store.addresses(serverKeyOf(kConfig), {}, {}, &all);
        figures << ms(clock.nsecsElapsed());
    }
    std::printf("2. history over %d stored outcomes (%d rounds; %lld addresses listed)\n", kScans * 254, rounds,
                qlonglong(out.count(u'\n')));
    print("open + figures of every address (store)", summary(figures), "");
    print("`mosswick-scan history LINK` in-process", summary(command), "goal < 50 ms");
    print("  the same, CPU time", summary(commandCpu), "");
    print("the mosswick-scan process, start to exit", summary(process), "");
}

void size(const QString &file)
{
    QRandomGenerator random(7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    constexpr int kScans = 394;
    {
        HistoryStore store(file);
        store.setRetention({90, 100000});
        for (int i = 0; i < kScans; ++i)
            store.record(slash24(i % 8, now.addSecs(-600 * (kScans - i)), random));
    } // the last connection folds the WAL back into the file
    const double bytes = double(QFileInfo(file).size());
    std::printf("3. file size: %.0f KiB for %d outcomes: %.0f KiB per 10,000 outcomes (%.1f bytes each)\n",
                bytes / 1024, kScans * 254, bytes / 1024 / (kScans * 254 / 10000.0), bytes / (kScans * 254));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    recording(dir.filePath("record.sqlite"), rounds);
    query(dir.filePath("query.sqlite"), std::max(5, rounds / 10));
    size(dir.filePath("size.sqlite"));
    return 0;
}
