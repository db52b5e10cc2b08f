// The probe rate limit: slots spread evenly from the first probe on, and an
// abort releases the probes still waiting for theirs.

#include "engine/await_all.h"
#include "engine/probe_pacer.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTest>

#include <vector>

using namespace mosswick;

namespace {

using namespace std::chrono_literals;

QCoro::Task<> takeSlot(ProbePacer *pacer, ScanAbortPtr abort, QElapsedTimer *clock, QList<qint64> *grantedAtMs,
                       int *refused)
{
    auto slot = pacer->nextSlot(abort);
    if (co_await slot)
        *grantedAtMs << clock->elapsed();
    else
        ++*refused;
}

} // namespace

class TestProbePacer : public QObject
{
    Q_OBJECT

private slots:
    void slotsAreSpreadEvenlyWithoutABurst()
    {
        ProbePacer pacer(20); // one every 50 ms
        QElapsedTimer clock;
        clock.start();
        QList<qint64> granted;
        int refused = 0;
        std::vector<QCoro::Task<>> probes;
        for (int i = 0; i < 6; ++i) // six workers asking at once
            probes.push_back(takeSlot(&pacer, nullptr, &clock, &granted, &refused));
        QCoro::waitFor(awaitAll(std::move(probes)));
        QCOMPARE(granted.size(), 6);
        QCOMPARE(pacer.probesSent(), 6);
        // Slot i is 50 ms x i after the first; none is granted before its time.
        std::sort(granted.begin(), granted.end());
        for (qsizetype i = 0; i < granted.size(); ++i)
            QVERIFY2(granted[i] >= 50 * i - 1, qPrintable(QString::number(granted[i])));
    }

    void abortReleasesTheWaitingProbes()
    {
        ProbePacer pacer(1); // one a second: the third would wait two
        const auto abort = std::make_shared<ScanAbort>();
        QElapsedTimer clock;
        clock.start();
        QList<qint64> granted;
        int refused = 0;
        std::vector<QCoro::Task<>> probes;
        for (int i = 0; i < 3; ++i)
            probes.push_back(takeSlot(&pacer, abort, &clock, &granted, &refused));
        QTimer::singleShot(100ms, [abort] { abort->abort(); });
        QCoro::waitFor(awaitAll(std::move(probes)));
        QCOMPARE(granted.size(), 1); // the first slot was at once
        QCOMPARE(refused, 2);
        QCOMPARE(pacer.probesSent(), 1);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestProbePacer)
#include "test_probe_pacer.moc"
