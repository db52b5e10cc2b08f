/*
 * Runs every store call on one low-priority thread by queuing closures to a worker object that
 * lives there, so callers on any thread return at once and jobs run in the order they were handed
 * over. Reads go through answer(), which fills a value on that thread and posts it back to the
 * caller's context object. Writes either hand over a whole ScanRecord or stream a run through the
 * single open RunCollector, which is ended as partial when another run begins or the writer is
 * destroyed. Every store failure goes to noteProblem(), which keeps the first error under the
 * mutex and emits it once.
 */
#include "history/history_writer.h"

#include <QMutexLocker>
#include <QPointer>

namespace mosswick::history {

HistoryWriter::HistoryWriter(QString path, Retention retention, std::chrono::milliseconds busyTimeout,
                             QObject *parent)
    : QObject(parent)
    , m_store(std::make_unique<HistoryStore>(std::move(path), busyTimeout))
{
    m_store->setRetention(retention);
    m_thread.setObjectName(QStringLiteral("history writer"));
    // The worker has no parent, so it can be moved to the thread; it is deleted there once the
    // thread's event loop has finished.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
    // Opened while the scan runs, so that its end waits only for its own
    // transaction, and a file that cannot be used is told at once.
    run([this] {
        if (!m_store->open())
            noteProblem();
    });
}

HistoryWriter::~HistoryWriter()
{
    // Closing the open run is queued behind every job already handed over, and waitForIdle()
    // blocks until all of them have run before the event loop is told to quit.
    run([this] { endOpenRun(RunEnd::partial, QDateTime::currentDateTimeUtc()); });
    waitForIdle();
    m_thread.quit();
    m_thread.wait();
}

void HistoryWriter::run(std::function<void()> job)
{
    // Queued to m_worker, so the job runs on m_thread, after every job queued before it, whatever
    // thread calls this.
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

void HistoryWriter::record(ScanRecord scan)
{
    run([this, scan = std::move(scan)] {
        if (!m_store->record(scan))
            noteProblem();
    });
}

void HistoryWriter::beginRun(ScanRecord header)
{
    // Mutable so that the header can be moved into the collector rather than copied.
    run([this, header = std::move(header)]() mutable {
        // A run still open is recorded as partial first, so at most one collector is ever held.
        endOpenRun(RunEnd::partial, QDateTime::currentDateTimeUtc());
        // The addresses already clean in the server's kept runs are handed to the collector; a
        // failed read is reported but does not stop the run from starting.
        QSet<quint32> known;
        if (!m_store->cleanAddresses(header.server, &known))
            noteProblem();
        m_openRun.emplace(std::move(header), std::move(known));
    });
}

void HistoryWriter::addOutcomes(QList<Outcome> batch)
{
    run([this, batch = std::move(batch)] {
        // Batches that arrive with no open run, before beginRun or after the run has ended, are
        // dropped.
        if (m_openRun)
            for (const Outcome &o : batch)
                m_openRun->add(o);
    });
}

void HistoryWriter::endRun(RunEnd end)
{
    // The finish time is taken on the calling thread when endRun is called, so a queue behind a
    // slow write does not move it later.
    run([this, end, at = QDateTime::currentDateTimeUtc()] { endOpenRun(end, at); });
}

void HistoryWriter::endOpenRun(RunEnd end, const QDateTime &finishedAt)
{
    if (!m_openRun)
        return;
    // Emptiness is read before take() hands the collected run over; a run without any outcome is
    // discarded, not recorded.
    const bool empty = m_openRun->isEmpty();
    ScanRecord scan = m_openRun->take(end, finishedAt);
    m_openRun.reset();
    if (!empty && !m_store->record(scan))
        noteProblem();
}

template <typename T>
void HistoryWriter::answer(QObject *context, std::function<bool(HistoryStore &, T *)> read, std::function<void(T)> done)
{
    // The QPointer clears itself if context is destroyed before the read finishes, and done is
    // then not posted at all.
    QPointer<QObject> guard = context;
    run([this, guard, read = std::move(read), done = std::move(done)] {
        // Value-initialised, so a failed read still answers done with an empty list or no scan.
        T value{};
        if (!read(*m_store, &value))
            noteProblem();
        // done gets its own copy of the value and runs on context's thread, never on the writer's.
        if (guard)
            QMetaObject::invokeMethod(guard.data(), [done, value] { done(value); }, Qt::QueuedConnection);
    });
}

void HistoryWriter::newestScan(ServerKey server, QObject *context, std::function<void(std::optional<StoredScan>)> done)
{
    answer<std::optional<StoredScan>>(
        context, [server](HistoryStore &store, std::optional<StoredScan> *out) { return store.newestScan(server, out); },
        std::move(done));
}

void HistoryWriter::runs(ServerKey server, int limit, QObject *context, std::function<void(QList<RunSummary>)> done)
{
    answer<QList<RunSummary>>(
        context, [server, limit](HistoryStore &store, QList<RunSummary> *out) { return store.runs(server, limit, out); },
        std::move(done));
}

void HistoryWriter::scanById(ServerKey server, qint64 id, QObject *context,
                             std::function<void(std::optional<StoredScan>)> done)
{
    answer<std::optional<StoredScan>>(
        context, [server, id](HistoryStore &store, std::optional<StoredScan> *out) { return store.scanById(server, id, out); },
        std::move(done));
}

void HistoryWriter::knownGood(ServerKey server, int scans, QObject *context, std::function<void(QStringList)> done)
{
    answer<QStringList>(
        context, [server, scans](HistoryStore &store, QStringList *out) { return store.knownGood(server, scans, out); },
        std::move(done));
}

// Must not be called on m_thread itself: a blocking queued call to its own thread cannot be
// served.
void HistoryWriter::waitForIdle()
{
    // Jobs run in order: once this empty one has run, so have all before it.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
}

QString HistoryWriter::problem() const
{
    const QMutexLocker lock(&m_mutex);
    return m_problem;
}

void HistoryWriter::noteProblem()
{
    {
        const QMutexLocker lock(&m_mutex);
        // Only the first problem is kept and announced; later failures leave m_problem and the
        // signal alone, though their jobs were still tried.
        if (!m_problem.isEmpty())
            return;
        m_problem = m_store->error();
    }
    // Emitted outside the lock, on the writer's thread; receivers on other threads get it queued.
    emit unavailable(m_store->error());
}

} // namespace mosswick::history
