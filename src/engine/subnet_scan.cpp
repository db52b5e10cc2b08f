#include "engine/vless_scanner.h"

#include "engine/await_all.h"

#include <algorithm>
#include <vector>

namespace mosswick {

namespace {

constexpr int kHostCount = kHostsPerSubnet;

struct RankedResult {
    ScanResult result;
    int finishNumber; // ties in delay keep finishing order
};

// Shared by the workers of one scan. Every read-and-change happens between
// two awaits, on the one event loop, so no locks.
struct ScanState {
    ScanAbortPtr abort;
    QString domain, uuid, path;
    int port = 0;
    ScanOptions options;
    ScanProgress onProgress;
    ShouldStop shouldStop;
    QStringList addresses;
    int nextIndex = 0;
    int finished = 0;
    int passed = 0;
    QList<RankedResult> ranked;
    bool stopping = false;
};

void insertRanked(QList<RankedResult> &ranked, RankedResult entry)
{
    const auto slot = std::upper_bound(ranked.begin(), ranked.end(), entry, [](const auto &a, const auto &b) {
        return a.result.delayMs < b.result.delayMs
               || (a.result.delayMs == b.result.delayMs && a.finishNumber < b.finishNumber);
    });
    ranked.insert(slot, std::move(entry));
}

QCoro::Task<> scanWorker(ScanState *state)
{
    while (true) {
        if (state->stopping || state->nextIndex >= kHostCount)
            co_return;
        if (state->shouldStop()) {
            state->stopping = true;
            co_return;
        }
        const QString ip = state->addresses[state->nextIndex++];

        // Made in its own statement: g++ 12 mishandles the argument copies
        // inside a co_await expression.
        auto test = testIpRealDelay(ip, state->domain, state->uuid, state->path, state->port, state->abort,
                                    state->options);
        const ScanResult result = co_await test;

        if (state->shouldStop()) {
            state->stopping = true; // this result is dropped
            co_return;
        }
        ++state->finished;
        if (result.ok)
            insertRanked(state->ranked, {result, state->passed++});
        state->onProgress(state->finished, kHostCount, result);
    }
}

} // namespace

QCoro::Task<QList<ScanResult>> scanSubnet(ScanAbortPtr abort, QString domain, ScanProgress onProgress,
                                          QString path, int port, ShouldStop shouldStop, QString subnet,
                                          QString uuid, ScanOptions options)
{
    if (!subnet.endsWith(u'.'))
        subnet += u'.';
    ScanState state;
    state.abort = abort;
    state.domain = domain;
    state.uuid = uuid;
    state.path = path;
    state.port = port;
    state.options = options;
    state.onProgress = std::move(onProgress);
    state.shouldStop = std::move(shouldStop);
    for (int host = 1; host <= kHostCount; ++host)
        state.addresses << subnet + QString::number(host);

    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < std::max(1, options.workers); ++i)
        workers.push_back(scanWorker(&state));
    auto allFinished = awaitAll(std::move(workers));
    co_await allFinished;

    QList<ScanResult> results;
    for (const RankedResult &entry : std::as_const(state.ranked))
        results << entry.result;
    co_return results;
}

} // namespace mosswick
