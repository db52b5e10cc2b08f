// The config builder: mode, count, picks, re-tests, chips and shortage.

#include "controller_fixture.h"

#include <QFile>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

namespace {

void loadServer(AppController &c)
{
    c.intake()->domainField()->setText("cdn.example");
    c.intake()->uuidField()->setText("id");
}

void scan(Fixture &f, AppController &c, const QList<ScriptedScan::Step> &steps, const QString &domain = "cdn.example")
{
    f.scan.scripts[domain] = steps;
    QCoro::waitFor(c.session()->toggleScanTask());
}

QStringList rowIps(const AppController &c)
{
    QStringList out;
    for (const ConfigRow &row : c.builder()->rows())
        out.append(row.ip.value_or("-"));
    return out;
}

} // namespace

class TestControllerWorkbench : public QObject
{
    Q_OBJECT

private slots:
    void modeAndCount()
    {
        Fixture f;
        AppController &c = f.make();
        QSignalSpy changed(c.builder(), &ConfigBuilder::changed);
        c.builder()->setMode(BuildMode::Top);
        c.builder()->setMode(BuildMode(7)); // what QML could hand in
        QCOMPARE(changed.size(), 0);
        c.builder()->setMode(BuildMode::Best);
        QCOMPARE(c.builder()->mode(), BuildMode::Best);
        c.builder()->setCount(0);
        QCOMPARE(c.builder()->genCount(), 1);
        c.builder()->setCount(25);
        QCOMPARE(c.builder()->genCount(), 20);
        QCOMPARE(c.builder()->rows().size(), 20);
    }

    void heldStepperWritesOnce()
    {
        Fixture f;
        f.timings.builderSaveDelay = 100ms;
        AppController &c = f.make();
        c.builder()->setCount(14);
        QTRY_VERIFY(QFile::exists(f.prefsPath()));
        QFile::remove(f.prefsPath());
        QSignalSpy changed(c.builder(), &ConfigBuilder::changed);
        // A held key: a step every 40 ms, each before the last one's save is due.
        bool writtenDuringHold = false;
        const std::function<void()> step = [&] {
            writtenDuringHold = writtenDuringHold || QFile::exists(f.prefsPath());
            c.builder()->setCount(c.builder()->genCount() + 1);
        };
        QVERIFY(runSpaced(40ms, QList<std::function<void()>>(6, step))); // 15 … 20
        QVERIFY(!writtenDuringHold);
        QCOMPARE(changed.size(), 6); // every step recomputes and notifies
        QTRY_VERIFY(QFile::exists(f.prefsPath()));
        QCOMPARE(QByteArray::fromStdString(f.prefs().dump()), QByteArray(R"({"gen_count":20,"gen_mode":"top"})"));
        QFile::remove(f.prefsPath());
        // Clamped repeats notify but save nothing.
        c.builder()->setCount(21);
        c.builder()->setCount(22);
        QCOMPARE(changed.size(), 8);
        QVERIFY(runSpaced(200ms, {[] {}}));
        QVERIFY(!QFile::exists(f.prefsPath()));
    }

    void picksSurviveModeAndCount()
    {
        Fixture f;
        AppController &c = f.make();
        loadServer(c);
        scan(f, c, {{"A", true, 100, 1}, {"B", true, 110, 1}, {"C", true, 120, 1}});
        c.builder()->setMode(BuildMode::Custom);
        c.builder()->pickIp(3, "C");
        QCOMPARE(rowIps(c), (QStringList{"A", "B", "C", "C", "B"}));
        QVERIFY(c.builder()->rows()[3].overridden);
        c.builder()->setMode(BuildMode::Top);
        QCOMPARE(rowIps(c), (QStringList{"A", "B", "C", "A", "B"}));
        c.builder()->setCount(2);
        c.builder()->setMode(BuildMode::Custom);
        c.builder()->setCount(5);
        QCOMPARE(c.builder()->rows()[3].ip.value_or(""), QStringLiteral("C"));
    }

    void retestShowsDeltasThenClearsThem()
    {
        Fixture f;
        f.timings.deltaHold = 100ms;
        AppController &c = f.make();
        loadServer(c);
        scan(f, c, {{"A", true, 120, 1}, {"B", true, 150, 1}});
        QCOMPARE(rowIps(c), (QStringList{"A", "B", "A", "B", "A"}));

        f.engine.answers = {{"A", {"A", true, 95}}};
        auto test = c.builder()->testTheseTask();
        QVERIFY(c.builder()->testing());
        QCOMPARE(c.builder()->chipForRow(c.builder()->rows()[2]).kind, ChipKind::Measuring);
        QCoro::waitFor(test);
        QVERIFY(!c.builder()->testing());
        QCOMPARE(f.engine.calls.size(), 1); // one group, each address once
        QCOMPARE(f.engine.calls[0].ips, (QStringList{"A", "B"}));
        QCOMPARE(f.engine.calls[0].target.domain, QStringLiteral("cdn.example"));
        QCOMPARE(c.builder()->chipForRow(c.builder()->rows()[4]), (ChipInfo{ChipKind::Latency, 95, 25}));
        QCOMPARE(c.builder()->chipForRow(c.builder()->rows()[1]).kind, ChipKind::Dead);
        QTRY_COMPARE(c.builder()->chipForRow(c.builder()->rows()[0]), (ChipInfo{ChipKind::Latency, 95, 0}));

        // Compared with the last outcome; a dead one falls back to the scan's delay.
        f.engine.answers = {{"A", {"A", true, 110}}, {"B", {"B", true, 140}}};
        QCoro::waitFor(c.builder()->testTheseTask());
        QCOMPARE(c.builder()->chipForRow(c.builder()->rows()[0]).delta, -15);
        QCOMPARE(c.builder()->chipForRow(c.builder()->rows()[1]).delta, 10);
        QCOMPARE(c.builder()->deltaLabel(-15), QStringLiteral("↑15"));
    }

    // After the delays, the clean rows' addresses are downloaded through, one
    // batch per link; a dead address is not, a failed download says so.
    void retestMeasuresSpeedOfCleanRows()
    {
        Fixture f;
        AppController &c = f.make();
        loadServer(c);
        scan(f, c, {{"A", true, 120, 1}, {"B", true, 150, 1}, {"C", true, 160, 1}});
        c.builder()->setCount(3);
        f.engine.answers = {{"A", {"A", true, 95}}, {"B", {"B", true, 140}}};
        f.engine.speeds = {{"A", 12.5}, {"B", 0.0}}; // nothing carried: no speed
        const ConfigRowsModel *rows = c.builder()->rowsModel();
        QList<SpeedState> statesOfA;
        connect(c.builder(), &ConfigBuilder::changed, [&] {
            const SpeedState state = rows->rows().at(0).speedState;
            if (statesOfA.isEmpty() || statesOfA.last() != state)
                statesOfA.append(state);
        });
        QCoro::waitFor(c.builder()->testTheseTask());
        QCOMPARE(f.engine.speedCalls, (QList<QStringList>{{"A", "B"}}));
        QCOMPARE(statesOfA, (QList<SpeedState>{SpeedState::None, SpeedState::Measuring, SpeedState::Measured}));
        QCOMPARE(rows->rows().at(0).speedMbps, 12.5);
        QCOMPARE(rows->rows().at(1).speedState, SpeedState::Failed);
        QCOMPARE(rows->rows().at(2).speedState, SpeedState::None); // dead: nothing to carry
        QVERIFY(!c.builder()->testing());

        // A new scan voids the figures.
        scan(f, c, {{"A", true, 120, 1}});
        QCOMPARE(rows->rows().at(0).speedState, SpeedState::None);
    }

    void retestRefusals()
    {
        Fixture f;
        AppController &c = f.make();
        QCoro::waitFor(c.builder()->testTheseTask());
        QCOMPARE(f.toasts.last(), QStringLiteral("Nothing to test yet"));

        loadServer(c);
        scan(f, c, {{"A", true, 120, 1}});
        // The re-test goes to the server the scan went to, whatever the link field holds.
        c.intake()->uuidField()->setText("");
        QCoro::waitFor(c.builder()->testTheseTask());
        QCOMPARE(f.toasts.last(), QStringLiteral("No config loaded — paste a VLESS link first."));
        QVERIFY(f.engine.calls.isEmpty());

        c.intake()->uuidField()->setText("id");
        c.intake()->linkField()->setText("vless://broken");
        f.engine.fail = true;
        QCoro::waitFor(c.builder()->testTheseTask());
        QCOMPARE(f.toasts.last(), QStringLiteral("Test failed"));
        QVERIFY(!c.builder()->testing());
        QVERIFY(c.builder()->retest()->testingKeys().isEmpty());
    }

    void secondPressWhileTestingDoesNothing()
    {
        Fixture f;
        AppController &c = f.make();
        loadServer(c);
        scan(f, c, {{"A", true, 120, 1}});
        auto first = c.builder()->testTheseTask();
        QCoro::waitFor(c.builder()->testTheseTask());
        QCoro::waitFor(first);
        QCOMPARE(f.engine.calls.size(), 1);
    }

    void severalLinksRetestOneAtATime()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("U", "a.example", "Two") + "\n"
                    + link("V", "b.example", "Three"));
        f.scan.scripts["a.example"] = {{"A", true, 120, 1}};
        f.scan.scripts["b.example"] = {{"A", true, 90, 1}};
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(rowIps(c), (QStringList{"A", "A", "A"}));
        QCOMPARE(c.builder()->retest()->testKey(2, "A"), QStringLiteral("2|A"));

        f.engine.answers = {{"A", {"A", true, 100}}};
        QCoro::waitFor(c.builder()->testTheseTask());
        QCOMPARE(f.engine.calls.size(), 3); // keys 0|A, 1|A and 2|A, one after another
        QCOMPARE(f.engine.calls[2].target.uuid, QStringLiteral("V"));
        QCOMPARE(f.engine.calls[2].target.domain, QStringLiteral("b.example"));
        QCOMPARE(f.engine.speedCalls.size(), 3); // each link through its own server
        QCOMPARE(c.builder()->chipForRow(c.builder()->rows()[0]).delta, 20);
        QCOMPARE(c.builder()->chipForRow(c.builder()->rows()[2]).delta, -10); // against its own group's delay
    }

    void linksReplacedDuringRetest()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("V", "b.example", "Two"));
        f.scan.scripts["a.example"] = {{"A", true, 120, 1}};
        f.scan.scripts["b.example"] = {{"B", true, 90, 1}};
        QCoro::waitFor(c.session()->toggleScanTask());
        f.engine.answers = {{"A", {"A", true, 100}}, {"B", {"B", true, 80}}};
        auto test = c.builder()->testTheseTask();
        c.intake()->parseLink(link("W", "c.example", "Three")); // while the first link is probed
        QCoro::waitFor(test);
        QCOMPARE(f.engine.calls.size(), 1); // the second link is gone
        QCOMPARE(f.toasts.last(), QStringLiteral("Test failed"));
        QVERIFY(!c.builder()->testing());
    }

    void shortageAcrossGroups()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("U", "a.example", "Two") + "\n"
                    + link("V", "b.example", "Three"));
        f.scan.scripts["a.example"] = {{"A", true, 100, 1}, {"B", true, 110, 1}, {"C", true, 120, 1}};
        QCoro::waitFor(c.session()->toggleScanTask());
        QVERIFY(!c.builder()->anyShortage());
        QCOMPARE(c.builder()->shortageResultCount(), 3);

        f.scan.scripts["a.example"] = {{"A", true, 100, 1}};
        QCoro::waitFor(c.session()->toggleScanTask());
        QVERIFY(c.builder()->anyShortage());
        QCOMPARE(c.builder()->shortageText(), QStringLiteral("Only 1 clean IP found, so some configs will share one."));
        c.builder()->setMode(BuildMode::Best);
        QVERIFY(!c.builder()->anyShortage());
    }

    void shortageNoticeOneServer()
    {
        Fixture f;
        AppController &c = f.make();
        loadServer(c);
        scan(f, c, {{"A", true, 100, 1}, {"B", true, 110, 1}});
        c.builder()->setCount(5);
        c.builder()->setMode(BuildMode::Top);
        QCOMPARE(rowIps(c), (QStringList{"A", "B", "A", "B", "A"}));
        QCOMPARE(c.builder()->shortageNotice(), QStringLiteral("Only 2 clean IPs found, so some configs will share one."));
        c.builder()->setMode(BuildMode::Best);
        QCOMPARE(c.builder()->shortageNotice(), QString());
        c.builder()->setMode(BuildMode::Custom);
        c.builder()->setCount(2);
        QCOMPARE(c.builder()->shortageNotice(), QString());
    }

    // With several links the picker offers the row's own group only.
    void typedPickUsesTheRowsGroup()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("V", "b.example", "Two"));
        f.scan.scripts["a.example"] = {{"10.0.0.1", true, 100, 1}};
        f.scan.scripts["b.example"] = {{"10.0.0.2", true, 90, 1}, {"10.0.0.3", true, 95, 1}};
        QCoro::waitFor(c.session()->toggleScanTask());
        c.builder()->setMode(BuildMode::Custom);
        c.builder()->showPickerFor(1);
        QCOMPARE(c.builder()->pickerModel()->count(), 2);
        QCOMPARE(c.builder()->pickerModel()->ipAt(0), QStringLiteral("10.0.0.2"));
        QCOMPARE(c.builder()->pickTyped(1, "10.0.0.1"), QStringLiteral("That IP is not among the clean IPs found."));
        QCOMPARE(c.builder()->pickTyped(1, "10.0.0.999"), QStringLiteral("Enter a valid IPv4 address."));
        QCOMPARE(c.builder()->rows()[1].ip.value_or(""), QStringLiteral("10.0.0.2"));
        QCOMPARE(c.builder()->pickTyped(1, " 10.0.0.3 "), QString());
        QCOMPARE(c.builder()->rows()[1].ip.value_or(""), QStringLiteral("10.0.0.3"));
        QVERIFY(c.builder()->rows()[1].overridden);
        QCOMPARE(c.builder()->pickerModel()->count(), 2); // kept current while shown
        c.builder()->showPickerFor(5);
        QCOMPARE(c.builder()->pickerModel()->count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestControllerWorkbench)
#include "test_controller_workbench.moc"
