#pragma once

// Records runs on a thread of its own, so neither the probes' thread nor the
// window's ever waits on the disk or on another program's lock. Callers hand
// over a finished, stopped or partial run in one call and go on; each run is
// written in one transaction. The first problem (a broken, locked or
// unwritable file) is told once through unavailable(); later runs are still
// tried (a lock passes) but failures are not told again.

#include "history/history_store.h"
#include "history/run_collector.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace mosswick::history {

class HistoryWriter : public QObject
{
    Q_OBJECT
public:
    explicit HistoryWriter(QString path, Retention retention = {},
                           std::chrono::milliseconds busyTimeout = HistoryStore::kDefaultBusyTimeout,
                           QObject *parent = nullptr);
    // Writes what was handed over, then ends the thread.
    ~HistoryWriter() override;

    // From any thread; returns at once.
    void record(ScanRecord scan);

    // A run handed over as it goes, for runs too long to hold whole: begun
    // with its header (server, kind, ranges, start; no outcomes), fed in
    // batches, ended once. Meanwhile the writer's thread holds only what the
    // history keeps of it (see RunCollector). One at a time: beginning another,
    // or ending the writer, ends the open one as partial. A run without any
    // outcome is not recorded.
    void beginRun(ScanRecord header);
    void addOutcomes(QList<Outcome> batch);
    void endRun(RunEnd end);

    // The server's newest run, read on the writer's thread; `done` runs on
    // `context`'s thread (not at all if context is gone). None when there is
    // no run or the file cannot be read (then unavailable() tells why, once).
    void newestScan(ServerKey server, QObject *context, std::function<void(std::optional<StoredScan>)> done);
    // The same way: the server's newest runs summed up, one run by id, and
    // the addresses clean in its last `scans` scans (see HistoryStore).
    void runs(ServerKey server, int limit, QObject *context, std::function<void(QList<RunSummary>)> done);
    void scanById(ServerKey server, qint64 id, QObject *context, std::function<void(std::optional<StoredScan>)> done);
    void knownGood(ServerKey server, int scans, QObject *context, std::function<void(QStringList)> done);

    // Blocks until everything handed over so far is written or has failed.
    void waitForIdle();

    // The first problem, or empty. Safe from any thread.
    QString problem() const;

signals:
    void unavailable(const QString &problem);

private:
    void run(std::function<void()> job);
    // Reads with `read` on the writer's thread and hands the answer to `done`
    // on context's thread (not at all if context is gone).
    template <typename T>
    void answer(QObject *context, std::function<bool(HistoryStore &, T *)> read, std::function<void(T)> done);
    void noteProblem();
    void endOpenRun(RunEnd end, const QDateTime &finishedAt); // on m_thread

    std::unique_ptr<HistoryStore> m_store; // used on m_thread only
    std::optional<RunCollector> m_openRun; // used on m_thread only
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread; jobs are queued to it
    mutable QMutex m_mutex;
    QString m_problem;
};

} // namespace mosswick::history
