// The list models the views bind to: rows keep their identity, and each change
// reaches the view as the smallest model operation that describes it.

#include "controller_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

namespace {

// Every structural signal of a model, in order, as short words.
struct ModelLog {
    QStringList events;

    explicit ModelLog(QAbstractItemModel *m)
    {
        QObject::connect(m, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex &, int first, int) { events << QStringLiteral("insert %1").arg(first); });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex &, int first, int) { events << QStringLiteral("remove %1").arg(first); });
        QObject::connect(m, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                             events << QStringLiteral("move %1>%2").arg(from).arg(to);
                         });
        QObject::connect(m, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &a, const QModelIndex &) { events << QStringLiteral("data %1").arg(a.row()); });
        QObject::connect(m, &QAbstractItemModel::modelReset, [this] { events << QStringLiteral("reset"); });
    }
};

QStringList modelIps(const ResultsModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.data(m.index(i), ResultsModel::IpRole).toString();
    return out;
}

QList<ScanResult> results(const QList<std::pair<QString, int>> &pairs)
{
    QList<ScanResult> out;
    for (const auto &[ip, ms] : pairs)
        out.append({ip, true, ms});
    return out;
}

} // namespace

class TestListModels : public QObject
{
    Q_OBJECT

private slots:
    void growingScanInsertsAtRank()
    {
        Fixture f;
        f.scan.scripts["cdn.example"] = {{"10.0.0.9", true, 150}, {"10.0.0.3", false, 0}, {"10.0.0.4", true, 150},
                                         {"10.0.0.7", true, 90}, {"10.0.0.8", true, 400}};
        AppController &c = f.make();
        c.intake()->domainField()->setText("cdn.example");
        c.intake()->uuidField()->setText("id");
        ResultsModel &m = *c.session()->resultsModel();
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelLog log(&m);
        QSignalSpy counts(&m, &ResultsModel::countChanged);
        QSignalSpy firsts(&m, &ResultsModel::firstChanged);

        QCoro::waitFor(c.session()->toggleScanTask());
        // The empty list is reset once for the new scan; after that every
        // clean address is exactly one insert at its rank as of the
        // notification that shows it (the rows follow the scan's count at
        // each notification), nothing moves or goes, and the list handed
        // over at the end changes nothing.
        QCOMPARE(log.events.first(), QStringLiteral("reset"));
        QCOMPARE(log.events.count(), 5);
        for (const QString &event : log.events.mid(1))
            QVERIFY2(event.startsWith(QLatin1String("insert ")), qPrintable(event));
        QCOMPARE(modelIps(m), (QStringList{"10.0.0.7", "10.0.0.9", "10.0.0.4", "10.0.0.8"}));
        // Once per notification that changed them, never per row.
        QVERIFY(counts.size() >= 1 && counts.size() <= 4);
        QVERIFY(firsts.size() >= 1 && firsts.size() <= 2); // 10.0.0.9 (when shown), then 10.0.0.7
        QCOMPARE(m.firstIp(), QStringLiteral("10.0.0.7"));
        QCOMPARE(m.firstDelayMs(), 90);

        log.events.clear();
        QCoro::waitFor(c.session()->toggleScanTask()); // a new scan starts from an empty list
        QCOMPARE(log.events.first(), QStringLiteral("reset"));
    }

    void groupSwitchResets()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"1.1.1.1", true, 50}, {"1.1.1.2", true, 20}};
        f.scan.scripts["b.example"] = {{"2.2.2.2", true, 70}};
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("U", "b.example", "Two"));
        QCOMPARE(c.intake()->groupLeadersModel()->count(), 2);
        QCOMPARE(c.intake()->groupLeadersModel()->rows().at(1).name, QStringLiteral("Two"));
        QCoro::waitFor(c.session()->toggleScanTask());
        ResultsModel &m = *c.session()->resultsModel();
        QCOMPARE(modelIps(m), (QStringList{"1.1.1.2", "1.1.1.1"})); // first group shown at the end

        ModelLog log(&m);
        c.session()->selectGroup(1);
        QCOMPARE(log.events, QStringList{"reset"});
        QCOMPARE(modelIps(m), QStringList{"2.2.2.2"});
        c.session()->selectGroup(1); // already shown: nothing
        QCOMPARE(log.events, QStringList{"reset"});
    }

    void settleUsesMovesAndInserts_data()
    {
        QTest::addColumn<QList<ScanResult>>("before");
        QTest::addColumn<QList<ScanResult>>("after");
        QTest::addColumn<QStringList>("events");

        const auto abc = results({{"a", 10}, {"b", 20}, {"c", 30}});
        QTest::newRow("same list") << abc << abc << QStringList{};
        QTest::newRow("re-rank") << abc << results({{"c", 5}, {"a", 10}, {"b", 20}})
                                 << QStringList{"move 2>0", "data 0"};
        QTest::newRow("insert in the middle") << abc << results({{"a", 10}, {"d", 15}, {"b", 20}, {"c", 30}})
                                              << QStringList{"insert 1"};
        QTest::newRow("dropped address") << abc << results({{"a", 10}, {"c", 30}}) << QStringList{"remove 1"};
        QTest::newRow("new delay in place") << abc << results({{"a", 10}, {"b", 25}, {"c", 30}})
                                            << QStringList{"data 1"};
        QTest::newRow("from empty") << QList<ScanResult>{} << abc
                                    << QStringList{"insert 0", "insert 1", "insert 2"};
    }

    void settleUsesMovesAndInserts()
    {
        QFETCH(QList<ScanResult>, before);
        QFETCH(QList<ScanResult>, after);
        QFETCH(QStringList, events);
        ResultsModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.reset(before);
        ModelLog log(&m);
        m.sync(after);
        QCOMPARE(log.events, events);
        QCOMPARE(m.rows(), after);
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(m.data(m.index(i), ResultsModel::DelayMsRole).toInt(), after.at(i).delayMs);
    }

    void recordListChangesOnlyWhatDiffers()
    {
        GroupLeadersModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelLog log(&m);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy counted(&m, &GroupLeadersModel::countChanged);
        m.sync({{"One", "a.example", "a"}, {"Two", "b.example", "b"}});
        m.sync({{"One", "a.example", "a"}, {"Two", "b.example", "b"}});
        m.sync({{"One", "a.example", "a"}, {"Two", "c.example", "b"}, {"Three", "d.example", "d"}});
        m.sync({{"Nine", "a.example", "z"}});
        QCOMPARE(log.events, (QStringList{"insert 0", "data 1", "insert 2", "data 0", "remove 1"}));
        QCOMPARE(counted.size(), 3);
        // A changed row names only the roles that changed.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{GroupLeadersModel::DomainRole});
        QCOMPARE(changed.at(1).at(2).value<QList<int>>(),
                 (QList<int>{GroupLeadersModel::NameRole, GroupLeadersModel::KeyRole}));
        QCOMPARE(m.data(m.index(0), GroupLeadersModel::NameRole).toString(), QStringLiteral("Nine"));
    }

    void configRowsFollowTheWorkbench()
    {
        Fixture f;
        f.scan.scripts["cdn.example"] = {{"10.0.0.1", true, 80}, {"10.0.0.2", true, 40}};
        AppController &c = f.make();
        c.intake()->domainField()->setText("cdn.example");
        c.intake()->uuidField()->setText("id");
        c.builder()->setCount(3);
        QCoro::waitFor(c.session()->toggleScanTask());
        ConfigRowsModel &rows = *c.builder()->rowsModel();
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rows.count(), 3);
        QCOMPARE(rows.ipAt(0), QStringLiteral("10.0.0.2"));
        const QModelIndex first = rows.index(0);
        QCOMPARE(rows.data(first, ConfigRowsModel::ChipKindRole).toInt(), int(ChipKind::Latency));
        QCOMPARE(rows.data(first, ConfigRowsModel::ChipMsRole).toInt(), 40);
        QCOMPARE(rows.data(first, ConfigRowsModel::HasIpRole).toBool(), true);
        QCOMPARE(rows.roleNames().value(ConfigRowsModel::SpeedStateRole), QByteArray("speedState"));
        ModelLog log(&rows);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        c.builder()->setCount(2);
        QCOMPARE(log.events, QStringList{"remove 2"});
        // A re-test of the rows' addresses: each row names only the roles that changed.
        f.engine.answers = {{"10.0.0.2", {"10.0.0.2", true, 40}}, {"10.0.0.1", {"10.0.0.1", true, 80}}};
        c.builder()->testThese();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(),
                 (QList<int>{ConfigRowsModel::ChipKindRole, ConfigRowsModel::ChipMsRole}));
        QCOMPARE(rows.data(first, ConfigRowsModel::ChipKindRole).toInt(), int(ChipKind::Measuring));
    }
};

QTEST_GUILESS_MAIN(TestListModels)
#include "test_list_models.moc"
