// The engine thread's hand-over: work runs there, and its result or its
// failure comes back to the caller's thread, for work with a value and without.

#include "engine/scan_engine.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>

#include <stdexcept>

using namespace mosswick;

namespace {

// What the job threw, as the caller caught it ("no exception" when it did not).
// waitFor would not pass an exception on: the caller catches it here.
template <typename T>
QCoro::Task<QByteArray> caughtFrom(std::function<QCoro::Task<T>()> job)
{
    try {
        auto run = ScanEngine::instance().run(job);
        co_await run;
    } catch (const std::runtime_error &e) {
        co_return QByteArray(e.what());
    }
    co_return QByteArray("no exception");
}

} // namespace

class TestScanEngine : public QObject
{
    Q_OBJECT

private slots:
    void jobRunsOnTheEngineThread()
    {
        const std::function<QCoro::Task<QThread *>()> job = []() -> QCoro::Task<QThread *> {
            co_return QThread::currentThread();
        };
        QThread *ranOn = QCoro::waitFor(ScanEngine::instance().run(job));
        QVERIFY(ranOn != nullptr);
        QVERIFY(ranOn != QThread::currentThread());
        QCOMPARE(ranOn->objectName(), QStringLiteral("mosswick-engine"));
    }

    void jobWithoutValueRunsThere()
    {
        QThread *ranOn = nullptr;
        const std::function<QCoro::Task<>()> job = [&ranOn]() -> QCoro::Task<> {
            ranOn = QThread::currentThread();
            co_return;
        };
        QCoro::waitFor(ScanEngine::instance().run(job));
        QVERIFY(ranOn != nullptr);
        QVERIFY(ranOn != QThread::currentThread());
    }

    void failureReachesTheCaller()
    {
        const std::function<QCoro::Task<int>()> withValue = []() -> QCoro::Task<int> {
            throw std::runtime_error("probe broke");
            co_return 0;
        };
        QCOMPARE(QCoro::waitFor(caughtFrom(withValue)), QByteArray("probe broke"));
        const std::function<QCoro::Task<>()> withoutValue = []() -> QCoro::Task<> {
            throw std::runtime_error("pool broke");
            co_return;
        };
        QCOMPARE(QCoro::waitFor(caughtFrom(withoutValue)), QByteArray("pool broke"));
    }
};

QTEST_GUILESS_MAIN(TestScanEngine)
#include "test_scan_engine.moc"
