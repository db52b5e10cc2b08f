#pragma once

// Each address on each of the server's ports: the one place where a scan, a
// re-test, discovery and the window probe several ports. The pool runs one
// pass per port, in the order given, so a port's sweep and its tests go
// together; a row is an address on a port, and each result carries its port.

#include "engine/probe_pool.h"
#include "engine/probe_target.h"
#include "engine/scan_options.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

namespace mosswick {

// The addresses one port is probed on.
struct PortPass {
    int port = 0;
    AddressSequence addresses;
};

// Every address on every port, the ports in the order given.
QList<PortPass> passesOf(const AddressSequence &addresses, const QList<int> &ports);

// How each pass tests and sweeps, and what the caller does around it.
struct PortProbing {
    std::function<AddressTest(int port)> testOn;
    std::function<SweepOptions(int port)> sweepOn; // null: no sweep
    // Before and after each pass (may be null), e.g. a port's own history run.
    std::function<void(int port)> onPassStart;
    std::function<void(int port)> onPassEnd;

    // The three-probe tunnel test through `target` on any port, swept with
    // `options` (see SweepOptions::of).
    static PortProbing tunnel(ProbeTarget target, ScanAbortPtr abort, ScanOptions options);
};

// testInOrder for each pass in turn. `onResult` gets the index within the
// pass's addresses and the result with its port set. Once `shouldStop` says
// true no further pass starts (the hooks of a pass that ran still come).
QCoro::Task<> testOnPorts(QList<PortPass> passes, int workers, PortProbing probing, ShouldStop shouldStop,
                          PoolResult onResult);

// The same with the tests on the engine thread (see testInOrderOnEngine):
// the hooks and every result come on the caller's thread, in order.
QCoro::Task<> testOnPortsOnEngine(QList<PortPass> passes, int workers, PortProbing probing, ShouldStop shouldStop,
                                  PoolResult onResult);

} // namespace mosswick
