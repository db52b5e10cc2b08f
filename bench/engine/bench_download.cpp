// Download benchmarks through the tunnel on loopback; run inside a fresh
// network namespace:
//   unshare --net bash -c 'ip link set lo up; build/bench/engine/bench_download [ROUNDS] [MB]'
//
// 1. Unthrottled, over https (TLS inside the tunnel, the default) and plain
//    http: MB/s and CPU per MB of `mosswick-scan speed` against the peer
//    method (a v2ray client for the same address and curl through its SOCKS
//    proxy), in alternating runs, with the peak memory of ours for a small
//    and the large download (flat memory: the body is never kept).
// 2. Throttled paths (relays at 200 KB/s and 1 MB/s): the measured speed
//    against the configured one.
// The lab's server side (nginx, v2ray, the download host) is not counted.

#include "lab_ports.h"
#include "real_lab.h"
#include "responder_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace mosswick::lab;

namespace {

const QString kOpen = QStringLiteral("127.0.0.61");
const QString kSlow = QStringLiteral("127.0.0.62");
const QString kMedium = QStringLiteral("127.0.0.63");
constexpr double kSlowRate = 0.2; // MB/s
constexpr double kMediumRate = 1.0;

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User plus system CPU of a running process, from /proc.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

qint64 peakRssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    qint64 peakKb = 0;
    QByteArray out;
    bool ok = false;
};

// Runs a program to its end with the event loop turning (the lab's relays
// live on this thread), watching its peak memory as it goes.
Run runChild(const QString &program, const QStringList &args)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    Run run;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { run.peakKb = std::max(run.peakKb, peakRssKb(process.processId())); });
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return {};
    watch.start(10);
    loop.exec();
    run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = childrenCpuSeconds() - cpuBefore;
    run.out = process.readAllStandardOutput();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

QHash<QString, QJsonObject> byIp(const QByteArray &jsonLines)
{
    QHash<QString, QJsonObject> out;
    for (const QByteArray &line : jsonLines.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.isEmpty())
            out.insert(o.value("ip").toString(), o);
    }
    return out;
}

// The peer method's client: v2ray with a SOCKS inbound and a VLESS (ws, tls)
// outbound to one address, trusting the lab CA.
class PeerClient
{
public:
    PeerClient(const RealLab &lab, const QString &caPath, const QString &address, const QString &dir)
    {
        m_port = freePort();
        const RealLabSetup &s = lab.setup();
        const QByteArray config = R"({"log": {"loglevel": "warning"},
  "inbounds": [{"listen": "127.0.0.1", "port": )" + QByteArray::number(m_port) + R"(, "protocol": "socks",
    "settings": {"udp": false}}],
  "outbounds": [{"protocol": "vless", "settings": {"vnext": [{"address": ")" + address.toUtf8() + R"(", "port": )"
            + QByteArray::number(lab.port()) + R"(, "users": [{"id": ")" + s.uuid.toUtf8() + R"(", "encryption": "none"}]}]},
    "streamSettings": {"network": "ws", "security": "tls",
      "tlsSettings": {"serverName": ")" + s.domain.toUtf8() + R"(", "alpn": ["http/1.1"],
        "certificates": [{"usage": "verify", "certificateFile": ")" + caPath.toUtf8() + R"("}]},
      "wsSettings": {"path": ")" + s.path.toUtf8() + R"(", "headers": {"Host": ")" + s.domain.toUtf8() + R"("}}}}]}
)";
        const QString path = QDir(dir).filePath(QStringLiteral("peer-client.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return;
        file.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("v2ray"), {"-config", path});
        m_ok = m_process.waitForStarted(5000)
               && waitUntilAccepting(QHostAddress::LocalHost, m_port, std::chrono::milliseconds(10000));
    }
    ~PeerClient()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ok() const { return m_ok; }
    quint16 port() const { return m_port; }
    double cpuSeconds() const { return processCpuSeconds(m_process.processId()); }

private:
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ok = false;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const qint64 megabytes = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    const qint64 bytes = megabytes * 1'000'000;
    LabCa ca;
    if (!ca.ok()) {
        std::fprintf(stderr, "lab CA: %s\n", qPrintable(ca.error()));
        return 1;
    }
    RealLabSetup setup;
    setup.addresses << QHostAddress(kOpen);
    RealLab lab(ca, setup);
    if (!lab.start() || !lab.throttle(QHostAddress(kSlow), qint64(kSlowRate * 1e6))
        || !lab.throttle(QHostAddress(kMedium), qint64(kMediumRate * 1e6))) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(lab.error()));
        return 1;
    }
    const ResponderThread responder(lab.responder());
    const QStringList ours = {"speed", lab.link(), "--ca", ca.rootPath(), "--json", "-q", "--speed-time", "120"};

    // 1. Unthrottled, alternating with the peer method.
    PeerClient peer(lab, ca.rootPath(), kOpen, QDir::tempPath());
    if (!peer.ok()) {
        std::fprintf(stderr, "peer client (v2ray) did not start\n");
        return 1;
    }
    for (const char *scheme : {"https", "http"}) {
        const QString url = QStringLiteral("%1://speed.cloudflare.com/__down?bytes=%2").arg(QLatin1String(scheme)).arg(bytes);
        std::printf("unthrottled %lld MB through the tunnel over %s, %d alternating rounds\n", megabytes,
                    scheme, rounds);
        std::printf("  %-22s %10s %12s %10s\n", "method", "MB/s", "CPU ms/MB", "peak MB");
        QList<double> oursSpeed, oursCpu, peerSpeed, peerCpu;
        for (int round = 0; round < rounds; ++round) {
            const Run o = runChild(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                                   ours + QStringList{"--speed-bytes", QString::number(bytes), "--speed-url", url, kOpen});
            const QJsonObject got = byIp(o.out).value(kOpen);
            if (!o.ok || got.value("bytes").toInteger() != bytes) {
                std::fprintf(stderr, "mosswick-scan speed failed: %s\n", o.out.constData());
                return 1;
            }
            oursSpeed << got.value("mb_per_s").toDouble();
            oursCpu << 1000 * o.cpuSeconds / double(megabytes);
            std::printf("  %-22s %10.1f %12.2f %10.1f\n", "mosswick-scan speed", oursSpeed.last(), oursCpu.last(),
                        double(o.peakKb) / 1024);

            const double clientBefore = peer.cpuSeconds();
            const Run p = runChild(QStringLiteral("curl"),
                                   {"-sS", "--stderr", "-", "-o", "/dev/null", "--cacert", ca.rootPath(),
                                    "--socks5-hostname", QStringLiteral("127.0.0.1:%1").arg(peer.port()), "-w",
                                    "%{size_download} %{speed_download}", url});
            const QList<QByteArray> figures = p.out.split(' ');
            if (!p.ok || figures.value(0).toLongLong() != bytes) {
                std::fprintf(stderr, "peer download failed: %s\n", p.out.constData());
                return 1;
            }
            peerSpeed << figures.value(1).toDouble() / 1e6;
            peerCpu << 1000 * (p.cpuSeconds + peer.cpuSeconds() - clientBefore) / double(megabytes);
            std::printf("  %-22s %10.1f %12.2f %10s\n", "v2ray client + curl", peerSpeed.last(), peerCpu.last(), "-");
        }
        std::printf("  median: mosswick-scan %.1f MB/s at %.2f CPU ms/MB; peer %.1f MB/s at %.2f CPU ms/MB\n",
                    median(oursSpeed), median(oursCpu), median(peerSpeed), median(peerCpu));
        std::printf("  speed ratio %.2f, CPU per MB ratio %.2f\n", median(oursSpeed) / median(peerSpeed),
                    median(oursCpu) / median(peerCpu));
    }
    const Run small = runChild(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                               ours + QStringList{"--speed-bytes", "2000000", kOpen});
    const Run large = runChild(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                               ours + QStringList{"--speed-bytes", QString::number(bytes), kOpen});
    std::printf("  peak memory of mosswick-scan speed: 2 MB download %.1f MB, %lld MB download %.1f MB\n",
                double(small.peakKb) / 1024, megabytes, double(large.peakKb) / 1024);

    // 2. Throttled paths.
    std::printf("throttled paths, 10 s downloads\n");
    const Run t = runChild(QStringLiteral(MOSSWICK_SCAN_PROGRAM),
                           {"speed", lab.link(), "--ca", ca.rootPath(), "--json", "-q", "--speed-time", "10",
                            "--speed-bytes", "100000000", kSlow, kMedium});
    const QHash<QString, QJsonObject> throttled = byIp(t.out);
    for (const auto &[ip, limit] : {std::pair{kSlow, kSlowRate}, std::pair{kMedium, kMediumRate}}) {
        const double measured = throttled.value(ip).value("mb_per_s").toDouble();
        std::printf("  %s limit %.2f MB/s: measured %.3f MB/s (%+.1f %%)%s\n", qPrintable(ip), limit, measured,
                    100 * (measured / limit - 1), throttled.value(ip).value("cut").toBool() ? ", cut at the limit" : "");
    }
    return 0;
}
