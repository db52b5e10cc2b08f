// Scan orchestration: start, stop, server groups, ranking and throttled progress.

#include "controller_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;
using Status = ScanSession::ScanStatus;

namespace {

// Builds count clean results prefix1 to prefixN with delay 100 + i ms, so earlier steps rank
// first, each with afterMs as its pause.
QList<ScriptedScan::Step> steps(const QString &prefix, int count, int afterMs)
{
    QList<ScriptedScan::Step> list;
    for (int i = 1; i <= count; ++i)
        list.append({prefix + QString::number(i), true, 100 + i, afterMs});
    return list;
}

// Leaves the Subnet field empty, so the default subnet is scanned.
void loadServer(AppController &c)
{
    c.intake()->domainField()->setText("a.example");
    c.intake()->uuidField()->setText("id");
}

// Starts a scan of a.example from the fields, replaying `script`.
QCoro::Task<> startScan(Fixture &f, const QList<ScriptedScan::Step> &script)
{
    // The script is keyed by domain, and the returned task is not awaited, so a caller can act
    // while the scan runs through f.controller.
    f.scan.scripts["a.example"] = script;
    AppController &c = f.make();
    loadServer(c);
    return c.session()->toggleScanTask();
}

} // namespace

class TestControllerScan : public QObject
{
    Q_OBJECT

private slots:
    // Without a UUID the server is not loaded: no scan call, one toast and a status line asking
    // for a config.
    void refusedWithoutServer()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->domainField()->setText("cdn.example"); // UUID still empty
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(c.session()->status(), Status::Idle);
        QCOMPARE(f.toasts, QStringList{"Paste a VLESS config first to load your server"});
        QCOMPARE(c.session()->statusLine(), QStringLiteral("Please paste a VLESS config above to load your server."));
        QVERIFY(f.scan.calls.isEmpty());
    }

    // Spaces around the domain are trimmed, and a blank subnet falls back to 69.46.46. with path
    // "/" and port 443.
    void singleServerFromFields()
    {
        Fixture f;
        // Equal delays must stay in finishing order, during and after the scan.
        f.scan.scripts["cdn.example"] = {{"10.0.0.9", true, 150}, {"10.0.0.3", false, 0}, {"10.0.0.4", true, 150},
                                         {"10.0.0.7", true, 90}};
        AppController &c = f.make();
        c.intake()->domainField()->setText(" cdn.example ");
        c.intake()->uuidField()->setText("id");
        c.intake()->subnetField()->setText(" ");
        QStringList seen; // results as the views saw them at each notification
        connect(c.session(), &ScanSession::progressChanged, [&] { seen = ips(c.session()->results()); });
        QCoro::waitFor(c.session()->toggleScanTask());

        QCOMPARE(f.scan.calls.size(), 1);
        const ScriptedScan::Call call = f.scan.calls.first();
        QCOMPARE(call.domain, QStringLiteral("cdn.example"));
        QCOMPARE(call.uuid, QStringLiteral("id"));
        QCOMPARE(call.path, QStringLiteral("/"));
        QCOMPARE(call.port, 443);
        QCOMPARE(call.subnet, QStringLiteral("69.46.46."));

        QCOMPARE(c.session()->status(), Status::Done);
        QCOMPARE(ips(c.session()->results()), (QStringList{"10.0.0.7", "10.0.0.9", "10.0.0.4"}));
        // The last progress notice already carried the final ranking, so views never showed a
        // different order.
        QCOMPARE(seen, ips(c.session()->results()));
        QCOMPARE(c.session()->scanned(), 4);
        QCOMPARE(c.session()->currentIp().value_or(""), QStringLiteral("10.0.0.7"));
        QVERIFY(c.session()->groupResults().isEmpty()); // no parsed links
        QCOMPARE(c.builder()->rows().first().ip.value_or(""), QStringLiteral("10.0.0.7"));
    }

    // The domain reaches the scan normalised: a zero-width first character is dropped and a
    // non-ASCII label becomes its xn-- form.
    void typedNameIsScannedInItsWireForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("scanned");
        QTest::newRow("invisible first character") << QString::fromUtf8("\u200Bcdn.example") << "cdn.example";
        QTest::newRow("internationalised") << QString::fromUtf8("b\u00FCcher.example") << "xn--bcher-kva.example";
        QTest::newRow("already plain") << "cdn.example" << "cdn.example";
    }

    void typedNameIsScannedInItsWireForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, scanned);
        Fixture f;
        AppController &c = f.make();
        c.intake()->domainField()->setText(typed);
        c.intake()->uuidField()->setText("id");
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(f.scan.calls.size(), 1);
        QCOMPARE(f.scan.calls.first().domain, scanned);
    }

    // Two links to one server form one group, so one scan; its path comes from the links, and
    // "104.16.2" gains a trailing dot.
    void sameServerLinksStoreGroupResults()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"1.1.1.1", true, 50}};
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("U", "a.example", "Two"));
        c.intake()->subnetField()->setText("104.16.2");
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(f.scan.calls.size(), 1);
        QCOMPARE(f.scan.calls.first().path, QStringLiteral("/ws"));
        QCOMPARE(f.scan.calls.first().subnet, QStringLiteral("104.16.2."));
        QCOMPARE(ips(c.session()->groupResults().value(groupKeyOf(c.intake()->configs().first()))), QStringList{"1.1.1.1"});
    }

    // Links pasted mid-scan still receive its results, because the first link's server is the one
    // being scanned.
    void linksParsedDuringScanKeepItsResults()
    {
        Fixture f;
        auto scan = startScan(f, steps("7.7.7.", 3, 30));
        AppController &c = *f.controller;
        QTRY_VERIFY(c.session()->scanned() >= 1);
        // A typed link whose pause ends while the scan runs.
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("U", "b.example", "Two"));
        QCoro::waitFor(scan);
        QCOMPARE(ips(c.session()->groupResults().value(groupKeyOf(c.intake()->configs().first()))),
                 (QStringList{"7.7.7.1", "7.7.7.2", "7.7.7.3"}));
        QCOMPARE(c.builder()->rows().first().ip.value_or(""), QStringLiteral("7.7.7.1"));
    }

    void stopWhileScanning()
    {
        Fixture f;
        auto scan = startScan(f, steps("9.9.9.", 40, 20));
        AppController &c = *f.controller;
        QTRY_VERIFY(c.session()->results().size() >= 2);
        QCoro::waitFor(c.session()->toggleScanTask()); // second press: a stop request
        QVERIFY(c.session()->stopRequested());
        QVERIFY(c.session()->scanAbort()->isAborted());
        QCOMPARE(c.session()->status(), Status::Scanning); // until the in-flight tests end
        QCoro::waitFor(scan);
        QCOMPARE(c.session()->status(), Status::Stopped);
        QVERIFY(c.session()->results().size() < 40);
        // Every step is clean, so each scanned address is also a result.
        QCOMPARE(c.session()->results().size(), c.session()->scanned());
        // A stop the user asked for leaves no status message.
        QVERIFY(!c.session()->statusMessage());

        // Starting again is a new scan from the first address.
        f.scan.scripts["a.example"] = steps("8.8.8.", 1, 1);
        // The new run replaces the stopped run's results rather than adding to them.
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(c.session()->status(), Status::Done);
        QCOMPARE(ips(c.session()->results()), QStringList{"8.8.8.1"});
    }

    // Groups are scanned one after another; c.example's 50 slow steps let the stop land in the
    // third group, so d.example is never scanned.
    void fourServersStoppedInThirdGroup()
    {
        Fixture f;
        f.scan.scripts["a.example"] = steps("1.0.0.", 2, 5);
        f.scan.scripts["b.example"] = steps("2.0.0.", 3, 5);
        f.scan.scripts["c.example"] = steps("3.0.0.", 50, 20);
        f.scan.scripts["d.example"] = steps("4.0.0.", 2, 5);
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "A") + "\n" + link("U", "b.example", "B") + "\n"
                    + link("U", "c.example", "C") + "\n" + link("U", "d.example", "D"));
        QStringList labels;
        connect(c.session(), &ScanSession::stateChanged, [&] {
            if (labels.isEmpty() || labels.last() != c.session()->groupProgressLabel())
                labels.append(c.session()->groupProgressLabel());
        });
        auto scan = c.session()->toggleScanTask();
        // Waits until the third group has begun and shown a result, so the stop lands inside it.
        QTRY_VERIFY(c.session()->groupProgressLabel() == QStringLiteral("Server 3 of 4") && !c.session()->results().isEmpty());
        QCoro::waitFor(c.session()->toggleScanTask());
        QCoro::waitFor(scan);

        QCOMPARE(c.session()->status(), Status::Stopped);
        QCOMPARE(f.scan.calls.size(), 3);
        QCOMPARE(c.session()->groupResults().size(), 3);
        const QList<VlessConfig> leaders = c.intake()->groupLeaders();
        QVERIFY(!c.session()->groupResults().contains(groupKeyOf(leaders[3])));
        QCOMPARE(c.session()->groupResults().value(groupKeyOf(leaders[1])).size(), 3);
        QVERIFY(!c.session()->groupResults().value(groupKeyOf(leaders[2])).isEmpty());
        // After the stop the first group is selected again, showing a.example's two results.
        QCOMPARE(c.session()->selectedGroup(), 0);
        QCOMPARE(ips(c.session()->results()), (QStringList{"1.0.0.1", "1.0.0.2"}));
        QCOMPARE(c.session()->groupProgressLabel(), QString());
        // Skips the first recorded label, then expects one label per group started.
        QCOMPARE(labels.mid(1, 3), (QStringList{"Server 1 of 4", "Server 2 of 4", "Server 3 of 4"}));
        // One row per pasted link, each from its own group's results.
        QCOMPARE(c.builder()->rows().size(), 4);
        QCOMPARE(c.builder()->rows()[1].ip.value_or(""), QStringLiteral("2.0.0.1"));
        // d.example was never scanned, so its row carries no address.
        QVERIFY(!c.builder()->rows()[3].ip);
    }

    // 60 results 4 ms apart would notify 60 times without throttling; a 400 ms pause then precedes
    // the last.
    void progressIsThrottled()
    {
        Fixture f;
        // A burst of results, a long pause, then one more.
        QList<ScriptedScan::Step> script = steps("5.5.5.", 60, 4);
        script.append({"5.5.5.99", true, 500, 400});
        f.scan.scripts["a.example"] = script;
        AppController &c = f.make();
        loadServer(c);

        QElapsedTimer clock;
        QList<std::pair<qint64, int>> notes; // (ms since start, scanned) while scanning
        connect(c.session(), &ScanSession::progressChanged, [&] {
            if (c.session()->status() == Status::Scanning && c.session()->scanned() > 0)
                notes.append({clock.elapsed(), c.session()->scanned()});
        });
        clock.start();
        QCoro::waitFor(c.session()->toggleScanTask());

        QVERIFY(!notes.isEmpty());
        QCOMPARE(notes.first().second, 1); // the first result notifies at once
        for (qsizetype i = 1; i < notes.size(); ++i)
            QVERIFY2(notes[i].first - notes[i - 1].first >= 80, "progress notified faster than every 90 ms");
        // The end of the burst reached the views before the last result arrived.
        QVERIFY(std::any_of(notes.cbegin(), notes.cend(), [](const auto &n) { return n.second == 60; }));
        // Well under the 61 results, showing notices were merged.
        QVERIFY(notes.size() < 20);
        // The 60-result burst plus the one after the pause.
        QCOMPARE(c.session()->scanned(), 61);
    }
};

QTEST_GUILESS_MAIN(TestControllerScan)
#include "test_controller_scan.moc"
