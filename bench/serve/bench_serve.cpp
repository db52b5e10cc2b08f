// `serve`'s figures against the loopback lab (run inside a namespace with
// only lo up):
//   1. how long a served address that starts refusing stays in the
//      subscription, against one period plus the time a period takes;
//   2. the watcher's CPU: per period and idle, measured on the real program,
//      extrapolated to an hour at --every 15m with five served addresses;
//   3. memory of an in-process watcher and server over 1,000 periods at a
//      period far below the command line's 10 s floor.

#include "serve_lab.h"

#include "dropped_range.h"
#include "lab_ports.h"
#include "real_lab.h"

#include "engine/scan_engine.h"
#include "engine/vless_parser.h"
#include "serve/subscription_server.h"
#include "serve/watcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace mosswick;
using namespace std::chrono_literals;

namespace {

void pump(std::chrono::milliseconds d)
{
    QEventLoop loop;
    QTimer::singleShot(d, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        pump(50ms);
    }
    return true;
}

// User + system CPU seconds of a process, from /proc.
double cpuOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

long rssKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}

QString addressOf(const QString &link)
{
    static const QRegularExpression at(QStringLiteral("@([0-9.]+):"));
    return at.match(link).captured(1);
}

struct Serve {
    QProcess process;
    quint16 port = 0;
    QByteArray token;
    QByteArray log;
    int periods() const { return int(log.count("serving")); }
    void read() { log += process.readAllStandardError(); }
    QStringList links()
    {
        const serve_lab::HttpReply r = serve_lab::get(port, '/' + token + "/links");
        return r.status == 200 ? QString::fromUtf8(r.body).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
};

bool startServe(Serve &s, const QStringList &args, const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("MOSSWICK_HISTORY"), dir + QStringLiteral("/history.sqlite"));
    s.process.setProcessEnvironment(env);
    s.port = lab::freePort();
    s.process.start(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                    QStringList{"serve"} + args + QStringList{"--listen", "127.0.0.1:" + QString::number(s.port), "--show-url"});
    if (!waitFor([&] { return s.process.canReadLine(); }, 30s))
        return false;
    const QString url = QString::fromUtf8(s.process.readLine()).trimmed();
    s.token = url.section(u'/', 3, 3).toLatin1();
    return !s.token.isEmpty();
}

void stopServe(Serve &s)
{
    s.process.terminate();
    s.process.waitForFinished(10000);
}

// argv: memory-child LINK CA IPS PERIODS RECORD HISTORY
int memoryChild(QCoreApplication &app, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString link = QString::fromLocal8Bit(argv[2]);
    const QStringList clean = QString::fromLocal8Bit(argv[4]).split(u',');
    const qint64 periods = QByteArray(argv[5]).toLongLong();
    QFile roots(QString::fromLocal8Bit(argv[3]));
    roots.open(QIODevice::ReadOnly);
    addTrustedRoots(roots.readAll());
    ScanEngine::instance();
    serve::WatchSettings settings;
    settings.count = 5;
    settings.every = 1ms;
    settings.record = QByteArray(argv[6]) == "1";
    settings.historyPath = QString::fromLocal8Bit(argv[7]);
    settings.expandRanges = [clean](const QStringList &) { return AddressSequence::of(clean); };
    serve::Watcher seeded({{*parse(link), {QStringLiteral("lab")}}}, settings);
    serve::SubscriptionServer server("AAAAAAAAAAAAAAAAAAAAAA");
    QString error;
    server.listen(QHostAddress::LocalHost, 0, &error);
    long warm = 0;
    QElapsedTimer clock;
    QObject::connect(&seeded, &serve::Watcher::refreshed, [&] {
        server.setDocuments(seeded.documents());
        serve_lab::get(server.port(), "/AAAAAAAAAAAAAAAAAAAAAA/sub");
        const qint64 n = seeded.periods();
        if (n == 50)
            warm = rssKiB();
        if (n % 100 == 0)
            std::printf("  period %4lld: RSS %ld KiB, served %lld\n", n, rssKiB(), qint64(seeded.servedLinks().size()));
        if (n >= periods) {
            seeded.stop();
            QCoreApplication::quit();
        }
    });
    std::printf("\nmemory over %lld periods (period 1 ms, 5 served + spares re-checked each, history %s):\n", periods,
                settings.record ? "recorded" : "off");
    clock.start();
    seeded.start();
    app.exec();
    std::printf("  after warm-up (period 50): %ld KiB; after %lld: %ld KiB (%+ld KiB) in %.0f s\n", warm, periods,
                rssKiB(), rssKiB() - warm, clock.elapsed() / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The memory part runs in a child of its own: the lab's peers write a log
    // line per connection, which the parent's QProcess buffers would count.
    if (argc > 1 && QByteArray(argv[1]) == "memory-child")
        return memoryChild(app, argv);
    if (!lab::onlyLoopback()) {
        std::fprintf(stderr, "run inside a namespace with only lo: unshare --net bash -c 'ip link set lo up; %s'\n", argv[0]);
        return 2;
    }
    lab::LabCa ca;
    lab::RealLabSetup setup;
    QStringList clean;
    for (int i = 1; i <= 8; ++i) {
        clean << QStringLiteral("127.0.0.%1").arg(2 * i + 1);
        setup.addresses << QHostAddress(clean.last());
    }
    lab::RealLab lab(ca, setup);
    if (!ca.ok() || !lab.start()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(lab.error()));
        return 1;
    }
    const QStringList common = {lab.link(), "127.0.0", "--count", "5", "--ca", ca.rootPath()};
    // "memory": the third part alone; "memory-no-history": the same without
    // the history, to tell the watcher's memory from SQLite's page cache.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const qint64 periods = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000;
    QTemporaryDir dir;
    QElapsedTimer clock;
    if (only.isEmpty()) {

    // 1 and 2: the real program at --every 10s.
    Serve s;
    if (!startServe(s, common + QStringList{"--every", "10s"}, dir.path())) {
        std::fprintf(stderr, "serve did not start\n");
        return 1;
    }
    waitFor([&] { s.read(); return s.periods() >= 1; }, 120s);
    const double afterFirst = cpuOf(s.process.processId());
    clock.start();
    waitFor([&] { s.read(); return s.periods() >= 7; }, 200s);
    const double perPeriod = (cpuOf(s.process.processId()) - afterFirst) / 6;
    std::printf("periods 2-7 at --every 10s: %.1f s wall, CPU %.1f ms a period (idle between them included)\n",
                clock.elapsed() / 1000.0, perPeriod * 1000);

    std::printf("\nrefusing address -> gone from the subscription (period 10 s):\n");
    QList<double> latencies;
    for (int round = 0; round < 5; ++round) {
        const QStringList before = s.links();
        if (before.size() < 5)
            break;
        const QString gone = addressOf(before.at(round % before.size()));
        serve_lab::RefusedAddress refused(gone);
        if (!refused.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(refused.error()));
            return 1;
        }
        clock.restart();
        const bool left = waitFor(
            [&] {
                const QStringList now = s.links();
                return now.size() == 5 && !now.join(u'\n').contains('@' + gone + ':');
            },
            60s);
        latencies << clock.elapsed() / 1000.0;
        std::printf("  %s: %s after %.2f s\n", qPrintable(gone), left ? "replaced" : "STILL SERVED", latencies.last());
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.isEmpty())
        std::printf("  worst %.2f s, median %.2f s (bound: 10 s + one period's re-check)\n", latencies.last(),
                    latencies[latencies.size() / 2]);
    stopServe(s);

    // Idle: a period of an hour, measured between periods.
    QTemporaryDir idleDir;
    Serve idle;
    if (!startServe(idle, common + QStringList{"--every", "1h"}, idleDir.path()))
        return 1;
    waitFor([&] { idle.read(); return idle.periods() >= 1; }, 120s);
    pump(2s);
    const double idleStart = cpuOf(idle.process.processId());
    pump(30s);
    const double idlePerSecond = (cpuOf(idle.process.processId()) - idleStart) / 30;
    stopServe(idle);
    std::printf("\nidle between periods: %.3f ms CPU a second (clock tick %ld Hz)\n", idlePerSecond * 1000,
                ::sysconf(_SC_CLK_TCK));
    std::printf("CPU an hour at --every 15m, five served: 4 x %.1f ms + 3600 x %.3f ms = %.2f s\n", perPeriod * 1000,
                idlePerSecond * 1000, 4 * perPeriod + 3600 * idlePerSecond);
    }

    // 3: memory, in a child process (see memoryChild).
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"memory-child", lab.link(), ca.rootPath(), clean.join(u','), QString::number(periods),
                 only == u"memory-no-history" ? "0" : "1", dir.filePath(QStringLiteral("memory.sqlite"))});
    waitFor([&] { return child.state() == QProcess::NotRunning; }, 3600s);
    return 0;
}
