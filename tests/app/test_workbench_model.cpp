#include "app/latency.h"
#include "app/typed_pick.h"
#include "app/workbench_model.h"

#include <QTest>

using namespace mosswick;

namespace {

QList<ScanResult> results(const QStringList &ips)
{
    QList<ScanResult> list;
    int delay = 100;
    for (const QString &ip : ips)
        list.append({ip, true, delay += 10});
    return list;
}

// Rows as "ip" strings ("-" for none), with "*" for overridden and "!" for a stale pick.
QStringList describe(const QList<ConfigRow> &rows)
{
    QStringList out;
    for (const ConfigRow &row : rows)
        out.append(row.ip.value_or("-") + (row.overridden ? "*" : "") + (row.pickStale ? "!" : ""));
    return out;
}

VlessConfig server(const QString &domain, const QString &name)
{
    VlessConfig c;
    c.uuid = "u";
    c.domain = domain;
    c.name = name;
    return c;
}

} // namespace

class TestWorkbenchModel : public QObject
{
    Q_OBJECT

private slots:
    void assignments_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("ranked");
        QTest::addColumn<QMap<int, QString>>("picks");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("shortage");

        const QMap<int, QString> none;
        QTest::newRow("top cycles") << 5 << "top" << QStringList{"A", "B"} << none
                                    << QStringList{"A", "B", "A", "B", "A"} << true;
        QTest::newRow("one result fills all") << 3 << "top" << QStringList{"A"} << none
                                              << QStringList{"A", "A", "A"} << true;
        QTest::newRow("best never short") << 4 << "best" << QStringList{"A", "B", "C"} << none
                                          << QStringList{"A", "A", "A", "A"} << false;
        QTest::newRow("enough results") << 2 << "top" << QStringList{"A", "B"} << none << QStringList{"A", "B"}
                                        << false;
        QTest::newRow("no results") << 2 << "top" << QStringList{} << none << QStringList{"-", "-"} << false;
        QTest::newRow("no rows for zero") << 0 << "top" << QStringList{"A"} << none << QStringList{} << false;
        QTest::newRow("custom without picks is top") << 3 << "custom" << QStringList{"A", "B", "C"} << none
                                                     << QStringList{"A", "B", "C"} << false;
        QTest::newRow("custom picks") << 3 << "custom" << QStringList{"A", "B", "C"}
                                      << QMap<int, QString>{{0, "C"}, {1, "B"}, {2, "Z"}, {7, "Q"}}
                                      << QStringList{"C*", "B", "Z*!"} << false;
        QTest::newRow("picks ignored outside custom") << 2 << "top" << QStringList{"A", "B"}
                                                      << QMap<int, QString>{{0, "B"}} << QStringList{"A", "B"}
                                                      << false;
        QTest::newRow("pick with no results") << 1 << "custom" << QStringList{} << QMap<int, QString>{{0, "A"}}
                                              << QStringList{"A*!"} << false;
    }
    void assignments()
    {
        QFETCH(int, count);
        QFETCH(QString, mode);
        QFETCH(QStringList, ranked);
        QFETCH(PickMap, picks);
        QFETCH(QStringList, expected);
        QFETCH(bool, shortage);
        const QList<ConfigRow> rows = WorkbenchModel::assignments(count, picks, *buildModeFromKey(mode), results(ranked));
        QCOMPARE(describe(rows), expected);
        for (const ConfigRow &row : rows)
            QCOMPARE(row.configIndex, 0);
        QCOMPARE(WorkbenchModel::shortage(count, *buildModeFromKey(mode), int(ranked.size())), shortage);
    }

    void assignmentsMultiCyclesPerGroup_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("top") << "top" << QStringList{"A", "B", "D", "-", "C"};
        QTest::newRow("best") << "best" << QStringList{"A", "A", "D", "-", "A"};
    }
    void assignmentsMultiCyclesPerGroup()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, expected);
        // c0, c1 and c4 share a server (names differ); c2 another; c3 a server with no results.
        const QList<VlessConfig> configs{server("one", "c0"), server("one", "c1"), server("two", "c2"),
                                         server("three", "c3"), server("one", "c4")};
        GroupResults groups;
        groups.insert(groupKeyOf(configs[0]), results({"A", "B", "C"}));
        groups.insert(groupKeyOf(configs[2]), results({"D"}));
        const QList<ConfigRow> rows = WorkbenchModel::assignmentsMulti(configs, {}, *buildModeFromKey(mode), groups);
        QCOMPARE(describe(rows), expected);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].configIndex, i);
    }

    void multiPickLooksUpItsOwnGroup()
    {
        const QList<VlessConfig> configs{server("one", "a"), server("two", "b")};
        GroupResults groups;
        groups.insert(groupKeyOf(configs[0]), results({"A"}));
        groups.insert(groupKeyOf(configs[1]), results({"B"}));
        const QList<ConfigRow> rows =
            WorkbenchModel::assignmentsMulti(configs, {{1, "A"}}, BuildMode::Custom, groups);
        QCOMPARE(describe(rows), (QStringList{"A", "A*!"})); // A is not among server two's results
    }

    void shortageText()
    {
        QCOMPARE(WorkbenchModel::shortageText(1), QStringLiteral("Only 1 clean IP found, so some configs will share one."));
        QCOMPARE(WorkbenchModel::shortageText(2), QStringLiteral("Only 2 clean IPs found, so some configs will share one."));
    }

    void chipFor_data()
    {
        QTest::addColumn<QString>("ip"); // empty: no address
        QTest::addColumn<bool>("testing");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<int>("testedState"); // 0 none, 1 alive 95 ms delta 25, 2 dead
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("ms"); // -1: none
        QTest::addColumn<int>("delta");

        QTest::newRow("no address") << "" << true << true << 1 << int(ChipKind::Stale) << -1 << 0;
        QTest::newRow("measuring wins") << "A" << true << true << 2 << int(ChipKind::Measuring) << -1 << 0;
        QTest::newRow("measured set but not testing") << "A" << false << true << 0 << int(ChipKind::Latency) << 120 << 0;
        QTest::newRow("scan delay") << "A" << false << false << 0 << int(ChipKind::Latency) << 120 << 0;
        QTest::newRow("unknown address") << "Z" << false << false << 0 << int(ChipKind::Stale) << -1 << 0;
        QTest::newRow("dead hides scan delay") << "A" << false << false << 2 << int(ChipKind::Dead) << -1 << 0;
        QTest::newRow("re-test beats scan") << "A" << true << false << 1 << int(ChipKind::Latency) << 95 << 25;
    }
    void chipFor()
    {
        QFETCH(QString, ip);
        QFETCH(bool, testing);
        QFETCH(bool, measured);
        QFETCH(int, testedState);
        QFETCH(int, kind);
        QFETCH(int, ms);
        QFETCH(int, delta);
        const DelayMap known{{"A", 120}};
        QHash<QString, Tested> tested;
        if (testedState == 1)
            tested.insert(ip, Tested{95, 25, false});
        else if (testedState == 2)
            tested.insert(ip, kDeadTested);
        const QSet<QString> measuring = measured ? QSet<QString>{ip} : QSet<QString>{};
        const std::optional<QString> address = ip.isEmpty() ? std::nullopt : std::optional<QString>(ip);
        const ChipInfo chip = WorkbenchModel::chipFor(known, address, tested, testing, measuring);
        QCOMPARE(int(chip.kind), kind);
        QCOMPARE(chip.ms.value_or(-1), ms);
        QCOMPARE(chip.delta, delta);
    }

    void deltaLabel()
    {
        QCOMPARE(WorkbenchModel::deltaLabel(40), QStringLiteral("↓40"));
        QCOMPARE(WorkbenchModel::deltaLabel(-15), QStringLiteral("↑15"));
        QCOMPARE(WorkbenchModel::deltaLabel(0), QStringLiteral("↑0"));
    }

    // Only plain addresses are well formed (no leading zeros, as everywhere
    // else); a neighbour's address is well formed yet refused.
    void typedPick_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        const int ok = int(mosswick::TypedPick::accepted);
        const int bad = int(mosswick::TypedPick::malformed);
        const int absent = int(mosswick::TypedPick::notOffered);
        QTest::newRow("offered") << "69.46.46.7" << ok;
        QTest::newRow("spaces around") << "  69.46.46.7\t" << ok;
        QTest::newRow("empty") << "" << bad;
        QTest::newRow("letters") << "abc" << bad;
        QTest::newRow("three parts") << "69.46.46" << bad;
        QTest::newRow("five parts") << "69.46.46.7.1" << bad;
        QTest::newRow("four digits") << "0069.46.46.7" << bad;
        QTest::newRow("256") << "69.46.46.256" << bad;
        QTest::newRow("inner space") << "69.46. 46.7" << bad;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0666\u0669.46.46.7") << bad;
        // Well written, but not the plain form on offer.
        QTest::newRow("leading zero") << "069.46.46.7" << absent;
        QTest::newRow("zero-padded octet") << "69.46.46.07" << absent;
        QTest::newRow("not offered") << "69.46.46.9" << absent;
        QTest::newRow("255 not offered") << "255.255.255.255" << absent;
    }
    void typedPick()
    {
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        const QStringList offered{QStringLiteral("69.46.46.7"), QStringLiteral("69.46.46.12")};
        const auto got = mosswick::checkTypedPick(typed, offered);
        QCOMPARE(int(got), outcome);
        QCOMPARE(mosswick::typedPickMessage(got).isEmpty(), got == mosswick::TypedPick::accepted);
    }

    void latencyTiers_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("tier");
        QTest::newRow("119") << 119 << int(LatencyTier::fast);
        QTest::newRow("120") << 120 << int(LatencyTier::mid);
        QTest::newRow("299") << 299 << int(LatencyTier::mid);
        QTest::newRow("300") << 300 << int(LatencyTier::slow);
        QTest::newRow("600") << 600 << int(LatencyTier::slow);
        QTest::newRow("601") << 601 << int(LatencyTier::poor);
    }
    void latencyTiers()
    {
        QFETCH(int, delay);
        QFETCH(int, tier);
        QCOMPARE(int(latencyTier(delay)), tier);
    }
};

QTEST_APPLESS_MAIN(TestWorkbenchModel)
#include "test_workbench_model.moc"
