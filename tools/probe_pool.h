#pragma once

// A fixed number of workers taking addresses strictly in list order; each runs
// one test and hands its result over as soon as it finishes. Once `shouldStop`
// says true no new address is taken, and results finishing afterwards are
// dropped (the caller aborts the sockets of the tests in flight).

#include "targets.h"

#include "engine/scan_result.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>

namespace mosswick::cli {

using AddressTest = std::function<QCoro::Task<ScanResult>(QString ip)>;
using ResultSink = std::function<void(const ScanResult &result)>;

QCoro::Task<> testInOrder(QStringList addresses, int workers, AddressTest test, std::function<bool()> shouldStop,
                          ResultSink onResult);

// testInOrder run on the probing engine's own thread, so that no probe's
// stopwatch shares a thread with this one and an address follows the one
// before it without a round trip through this thread. `test` runs there and
// `shouldStop` is asked on both threads (it must be safe to); `onResult` is
// called on this thread, in finishing order, and not once `shouldStop` says
// true. Completes once every result has been handed over.
QCoro::Task<> testInOrderOnEngine(QStringList addresses, int workers, AddressTest test,
                                  std::function<bool()> shouldStop, ResultSink onResult);
// The same over a compact list: each address becomes text only when taken.
QCoro::Task<> testInOrderOnEngine(AddressList addresses, int workers, AddressTest test,
                                  std::function<bool()> shouldStop, ResultSink onResult);

} // namespace mosswick::cli
