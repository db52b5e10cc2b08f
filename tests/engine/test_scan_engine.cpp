// The engine thread's hand-over: work runs there, and its result or its
// failure comes back to the caller's thread.

#include "engine/scan_engine.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>

#include <stdexcept>

using namespace mosswick;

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

    void failureReachesTheCaller()
    {
        // waitFor would not pass an exception on: the caller catches it here.
        const auto caught = []() -> QCoro::Task<QByteArray> {
            const std::function<QCoro::Task<int>()> job = []() -> QCoro::Task<int> {
                throw std::runtime_error("probe broke");
                co_return 0;
            };
            try {
                auto run = ScanEngine::instance().run(job);
                co_await run;
            } catch (const std::runtime_error &e) {
                co_return QByteArray(e.what());
            }
            co_return QByteArray("no exception");
        };
        QCOMPARE(QCoro::waitFor(caught()), QByteArray("probe broke"));
    }
};

QTEST_GUILESS_MAIN(TestScanEngine)
#include "test_scan_engine.moc"
