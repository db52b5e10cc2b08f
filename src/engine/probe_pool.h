#pragma once

// The engine's one worker pool: a fixed number of workers taking addresses
// strictly in order; each runs one test and hands its result over as soon as
// it finishes. The subnet scan, discovery, the window's re-test and the
// command line all test through it.

#include "engine/scan_options.h"
#include "engine/scan_result.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>

namespace mosswick {

// Addresses in test order: their count, and the one at an index, made into
// text only when a worker takes it (a long list stays compact).
struct AddressSequence {
    qsizetype count = 0;
    std::function<QString(qsizetype index)> at;

    static AddressSequence of(QStringList addresses);
};

using AddressTest = std::function<QCoro::Task<ScanResult>(QString ip)>;
using ShouldStop = std::function<bool()>;
// Each finished test, with the index of its address, in finishing order.
using PoolResult = std::function<void(qsizetype index, const ScanResult &result)>;

// Runs max(1, workers) workers (no more than there are addresses). Once
// `shouldStop` says true (it is asked before each test and after it) no
// address is taken any more and results finishing afterwards are dropped: the
// caller aborts the sockets of the tests in flight. Completes when every
// worker has ended. A null shouldStop never stops.
//
// With an enabled `sweep` and more addresses than workers, a bare connect
// decides each address first (see connect_sweep.h): only those that accepted
// are tested, in the order they were accepted; a silent or refusing one is
// handed over as soon as that is known, as a failed result ("no answer",
// "refused") that was never tested.
QCoro::Task<> testInOrder(AddressSequence addresses, int workers, AddressTest test, ShouldStop shouldStop,
                          PoolResult onResult, SweepOptions sweep = {});

} // namespace mosswick
