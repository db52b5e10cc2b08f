#include "probe_commands.h"

#include "interrupt_watch.h"
#include "probe_arguments.h"

#include "engine/vless_scanner.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

namespace mosswick::cli {

namespace {

constexpr int kUsageError = 2;
constexpr int kInterrupted = 130; // 128 + SIGINT, as a shell reports it

QString jsonLine(const nlohmann::ordered_json &object)
{
    return QString::fromStdString(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

int probeCommand(const QStringList &args, Streams io)
{
    const auto parsed = parseProbeArguments(QStringLiteral("probe"), TargetKind::address, args, io);
    if (!parsed)
        return kUsageError;
    const VlessConfig &c = parsed->config;
    const ScanResult r = QCoro::waitFor(testIpRealDelay(parsed->target, c.domain, c.uuid, c.path, c.port));
    if (parsed->json)
        io.out << jsonLine({{"ip", r.ip.toStdString()}, {"ok", r.ok}, {"delayMs", r.delayMs}}) << "\n";
    else if (r.ok)
        io.out << r.ip << " ok " << r.delayMs << "ms\n";
    else
        io.out << r.ip << " fail\n";
    return 0;
}

int scanCommand(const QStringList &args, Streams io)
{
    const auto parsed = parseProbeArguments(QStringLiteral("scan"), TargetKind::subnet, args, io);
    if (!parsed)
        return kUsageError;
    const VlessConfig &c = parsed->config;

    // Stops as the app does: no new address is taken, and the probes in flight
    // lose their sockets at once.
    const auto abort = std::make_shared<ScanAbort>();
    bool stop = false;
    const InterruptWatch interrupt([&] {
        stop = true;
        abort->abort();
    });

    int clean = 0;
    const auto onProgress = [&](int finished, int total, const ScanResult &result) {
        clean += result.ok ? 1 : 0;
        io.err << "probed " << finished << "/" << total << ", clean " << clean << "\n";
        io.err.flush();
    };
    const QList<ScanResult> ranked = QCoro::waitFor(
        scanSubnet(abort, c.domain, onProgress, c.path, c.port, [&] { return stop; }, parsed->target, c.uuid));

    for (const ScanResult &r : ranked) {
        if (parsed->json)
            io.out << jsonLine({{"ip", r.ip.toStdString()}, {"delayMs", r.delayMs}}) << "\n";
        else
            io.out << r.ip << " " << r.delayMs << "ms\n";
    }
    if (interrupt.interrupted()) {
        io.err << "interrupted: " << ranked.size() << " clean address(es) found before the stop\n";
        return kInterrupted;
    }
    return 0;
}

} // namespace mosswick::cli
