#include "engine/port_passes.h"

#include "engine/scan_engine.h"
#include "engine/vless_scanner.h"

namespace mosswick {

namespace {

bool stopped(const ShouldStop &shouldStop)
{
    return shouldStop && shouldStop();
}

// The pass's port on every result, sweep verdicts included.
PoolResult stampedWith(int port, const PoolResult &onResult)
{
    return [port, onResult](qsizetype index, const ScanResult &result) {
        ScanResult onPort = result;
        onPort.port = port;
        onResult(index, onPort);
    };
}

SweepOptions sweepFor(const PortProbing &probing, int port)
{
    return probing.sweepOn ? probing.sweepOn(port) : SweepOptions{};
}

} // namespace

QList<PortPass> passesOf(const AddressSequence &addresses, const QList<int> &ports)
{
    QList<PortPass> passes;
    for (const int port : ports)
        passes << PortPass{port, addresses};
    return passes;
}

PortProbing PortProbing::tunnel(ProbeTarget target, ScanAbortPtr abort, ScanOptions options)
{
    PortProbing probing;
    probing.testOn = [target, abort, options](int port) -> AddressTest {
        ProbeTarget onPort = target;
        onPort.port = port;
        return [onPort, abort, options](QString ip) { return testIpRealDelay(std::move(ip), onPort, abort, options); };
    };
    probing.sweepOn = [abort, options](int port) { return SweepOptions::of(port, options, abort); };
    return probing;
}

namespace {

using Pool = QCoro::Task<> (*)(AddressSequence, int, AddressTest, ShouldStop, PoolResult, SweepOptions);

// Pass by pass: a pass completes only once its results have come over, so
// the hooks fall between them.
QCoro::Task<> runPasses(Pool pool, QList<PortPass> passes, int workers, PortProbing probing, ShouldStop shouldStop,
                        PoolResult onResult)
{
    for (const PortPass &pass : std::as_const(passes)) {
        if (stopped(shouldStop))
            break;
        if (probing.onPassStart)
            probing.onPassStart(pass.port);
        auto running = pool(pass.addresses, workers, probing.testOn(pass.port), shouldStop,
                            stampedWith(pass.port, onResult), sweepFor(probing, pass.port));
        co_await running;
        if (probing.onPassEnd)
            probing.onPassEnd(pass.port);
    }
}

} // namespace

QCoro::Task<> testOnPorts(QList<PortPass> passes, int workers, PortProbing probing, ShouldStop shouldStop,
                          PoolResult onResult)
{
    return runPasses(&testInOrder, std::move(passes), workers, std::move(probing), std::move(shouldStop),
                     std::move(onResult));
}

QCoro::Task<> testOnPortsOnEngine(QList<PortPass> passes, int workers, PortProbing probing, ShouldStop shouldStop,
                                  PoolResult onResult)
{
    return runPasses(&testInOrderOnEngine, std::move(passes), workers, std::move(probing), std::move(shouldStop),
                     std::move(onResult));
}

} // namespace mosswick
