// The history page's state over a real history file: the loaded server's
// runs listed newest first with their range, clean count and best delay; a
// run opened with its age, which stays true as time passes; and a re-check
// that tests only the known-good addresses, in batches, and is recorded.

#include "controller_fixture.h"

#include "history/history_writer.h"

#include <QSignalSpy>
#include <QTest>

using namespace mosswick;
using namespace mosswick::testing;

namespace {

void loadServer(AppController &c)
{
    c.intake()->domainField()->setText(QStringLiteral("cdn.example"));
    c.intake()->uuidField()->setText(QStringLiteral("4f6a0b8e-1c2d-4e5f-8a9b-0c1d2e3f4a5b"));
    c.intake()->pathField()->setText(QStringLiteral("/ws"));
    c.intake()->subnetField()->setText(QStringLiteral("127.0.0."));
}

QVariant role(const RunListModel *model, int row, int role)
{
    return model->data(model->index(row), role);
}

} // namespace

class TestRunHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir; // a history of each test's own
    std::unique_ptr<history::HistoryWriter> m_writer;
    std::unique_ptr<Fixture> m_fixture;

    AppController &make()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_writer = std::make_unique<history::HistoryWriter>(m_dir->filePath(QStringLiteral("history.sqlite")));
        m_fixture = std::make_unique<Fixture>();
        AppController &c = m_fixture->make();
        loadServer(c);
        c.session()->setHistory(m_writer.get());
        c.runHistory()->setHistory(m_writer.get());
        return c;
    }

    void scan(AppController &c, const QList<ScriptedScan::Step> &steps)
    {
        m_fixture->scan.scripts.insert(QStringLiteral("cdn.example"), steps);
        c.session()->toggleScan();
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
    }

private slots:
    void cleanup()
    {
        m_fixture.reset();
        m_writer.reset();
        m_dir.reset();
    }

    void listsRunsAndOpensOneWithItsAge()
    {
        AppController &c = make();
        RunHistory *h = c.runHistory();
        QVERIFY(h->available());
        scan(c, {{QStringLiteral("127.0.0.8"), false, 0}});
        scan(c, {{QStringLiteral("127.0.0.7"), true, 41}, {QStringLiteral("127.0.0.3"), true, 18}});
        // A scan that ends is listed without asking.
        QTRY_COMPARE(h->runs()->count(), 2);
        const RunListModel *runs = h->runs();
        QCOMPARE(role(runs, 0, RunListModel::CleanCountRole).toInt(), 2);
        QCOMPARE(role(runs, 0, RunListModel::BestDelayRole).toInt(), 18);
        QCOMPARE(role(runs, 0, RunListModel::RangeRole).toString(), QStringLiteral("127.0.0"));
        QCOMPARE(role(runs, 0, RunListModel::KindRole).toString(), QStringLiteral("Scan"));
        QCOMPARE(role(runs, 0, RunListModel::AgeRole).toString(), QStringLiteral("just now"));
        QCOMPARE(role(runs, 1, RunListModel::CleanCountRole).toInt(), 0);
        QCOMPARE(role(runs, 1, RunListModel::BestDelayRole).toInt(), -1);

        h->open(role(runs, 0, RunListModel::RunIdRole).toLongLong());
        QTRY_VERIFY(h->hasOpened());
        QCOMPARE(h->opened()->count(), 2);
        QCOMPARE(h->opened()->rows().at(0).ip, QStringLiteral("127.0.0.3"));
        QCOMPARE(h->openedAge(), QStringLiteral("from just now"));

        // Two hours on, the page is told and says so, without reopening.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(2 * 3600 + 60);
        h->setClock([later] { return later; });
        QSignalSpy told(h, &RunHistory::changed);
        h->setAgeRefreshMs(20);
        QTRY_VERIFY(told.size() > 0);
        QCOMPARE(h->openedAge(), QStringLiteral("from 2 h ago"));
        QCOMPARE(role(runs, 0, RunListModel::AgeRole).toString(), QStringLiteral("2 h ago"));

        h->closeRun();
        QVERIFY(!h->hasOpened());
        QCOMPARE(h->opened()->count(), 0);
    }

    // Only addresses a scan found clean are tested again, twelve at a time;
    // the outcome shows as an opened run and is recorded as a re-check.
    void recheckTestsOnlyTheKnownGood()
    {
        AppController &c = make();
        RunHistory *h = c.runHistory();
        QList<ScriptedScan::Step> steps;
        for (int i = 1; i <= 14; ++i)
            steps.append({QStringLiteral("127.0.0.%1").arg(i), i != 14, 20 + i});
        scan(c, steps);
        // The first stays clean; the others have gone bad since.
        m_fixture->engine.answers.insert(QStringLiteral("127.0.0.1"), {QStringLiteral("127.0.0.1"), true, 30});

        QSignalSpy finished(h, &RunHistory::recheckFinished);
        QList<int> progress;
        connect(h, &RunHistory::changed, this, [&] {
            if (h->rechecking() && (progress.isEmpty() || progress.last() != h->recheckDone()))
                progress << h->recheckDone();
        });
        h->recheckKnownGood();
        QVERIFY(h->rechecking());
        QVERIFY(finished.wait(10000));
        QVERIFY(!h->rechecking());
        QCOMPARE(progress, (QList<int>{0, 12, 13}));

        QStringList tested;
        for (const auto &call : m_fixture->engine.calls)
            tested << call.ips;
        QCOMPARE(tested.size(), 13);
        QVERIFY(!tested.contains(QStringLiteral("127.0.0.14"))); // never clean: not known good
        QCOMPARE(m_fixture->engine.calls.first().ips.size(), RunHistory::kRecheckBatch);

        QCOMPARE(h->recheckStatus(), QStringLiteral("Re-check done · 1 of 13 still clean"));
        QCOMPARE(h->opened()->count(), 1);
        QCOMPARE(h->openedAge(), QStringLiteral("from just now"));
        QTRY_COMPARE(h->runs()->count(), 2);
        QCOMPARE(role(h->runs(), 0, RunListModel::KindRole).toString(), QStringLiteral("Re-check"));
        QCOMPARE(role(h->runs(), 0, RunListModel::CleanCountRole).toInt(), 1);
    }

    void recheckWithoutHistorySaysScanFirst()
    {
        AppController &c = make();
        RunHistory *h = c.runHistory();
        QSignalSpy toast(h, &RunHistory::toast);
        h->recheckKnownGood();
        QVERIFY(toast.wait());
        QCOMPARE(toast.first().first().toString(), QStringLiteral("No known-good addresses yet: scan first"));
        QVERIFY(m_fixture->engine.calls.isEmpty());
        QVERIFY(!h->rechecking());
    }
};

QTEST_GUILESS_MAIN(TestRunHistory)
#include "test_run_history.moc"
