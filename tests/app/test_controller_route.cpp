// The window's honesty about where it measures: a scan whose route leaves
// through a tunnel waits for "Scan anyway", and results brought back from the
// history say when they were measured on another network.

#include "controller_fixture.h"

#include "history/history_store.h"
#include "history/history_writer.h"
#include "history/network_identity.h"

#include <QScopeGuard>
#include <QTest>

using namespace mosswick;
using namespace mosswick::testing;

namespace {

// Used both in the fields and in the stored history record, so the restored run matches the loaded
// server.
const QString kUuid = QStringLiteral("4f6a0b8e-1c2d-4e5f-8a9b-0c1d2e3f4a5b");

// Leaves the port at its default, which the route lookup reports as 443.
void loadServer(AppController &c, const QString &subnet)
{
    c.intake()->domainField()->setText(QStringLiteral("cdn.example"));
    c.intake()->uuidField()->setText(kUuid);
    c.intake()->pathField()->setText(QStringLiteral("/ws"));
    c.intake()->subnetField()->setText(subnet);
}

} // namespace

class TestControllerRoute : public QObject
{
    Q_OBJECT

private slots:
    // The lookup reports a route through wg0, so the first press leaves the session Idle, shows
    // the warning and starts no scan.
    void tunnelRouteWaitsForScanAnyway()
    {
        Fixture f;
        f.scan.scripts.insert(QStringLiteral("cdn.example"), {{QStringLiteral("198.51.100.7"), true, 40}});
        AppController &c = f.make();
        QList<quint32> asked;
        int askedPort = 0;
        // Records every address and the port it was asked about, and answers that the route leaves
        // through wg0.
        c.routeWarning()->setLookup([&](const QList<quint32> &addresses, quint16 port) {
            asked += addresses;
            askedPort = port;
            return TunnelCheck{TunnelRoute{QStringLiteral("198.51.100.1"), QStringLiteral("wg0")}, {}};
        });
        loadServer(c, QStringLiteral("198.51.100."));

        c.session()->toggleScan();
        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Idle);
        QVERIFY(f.scan.calls.isEmpty());
        QVERIFY(c.routeWarning()->shown());
        QCOMPARE(c.routeWarning()->interfaceName(), QStringLiteral("wg0"));
        QVERIFY(c.routeWarning()->text().contains(QStringLiteral("wg0")));
        // For subnet "198.51.100." only its .1 address is asked, as a 32-bit value with the first
        // octet highest.
        QCOMPARE(asked, QList<quint32>{(198u << 24) | (51u << 16) | (100u << 8) | 1u});
        QCOMPARE(askedPort, 443);

        c.routeWarning()->dismiss(); // Cancel: nothing starts
        QVERIFY(!c.routeWarning()->shown());
        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Idle);

        // After Cancel, a new press asks again; Scan anyway then starts the scan and hides the
        // warning.
        c.session()->toggleScan();
        QVERIFY(c.routeWarning()->shown());
        c.routeWarning()->scanAnyway();
        QVERIFY(!c.routeWarning()->shown());
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QCOMPARE(f.scan.calls.size(), 1);

        // Accepted for wg0: the next scan through it is not held back.
        c.session()->toggleScan();
        QVERIFY(!c.routeWarning()->shown());
        QTRY_COMPARE(f.scan.calls.size(), 2);
    }

    void noTunnelStartsAtOnce()
    {
        Fixture f;
        AppController &c = f.make();
        // An empty TunnelCheck means no tunnel on the route, so nothing is held back.
        c.routeWarning()->setLookup([](const QList<quint32> &, quint16) { return TunnelCheck{}; });
        loadServer(c, QStringLiteral("198.51.100."));
        c.session()->toggleScan();
        QVERIFY(!c.routeWarning()->shown());
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QCOMPARE(f.scan.calls.size(), 1);
    }

    // A run stored under another network's key is brought back for the same server and labelled as
    // measured elsewhere.
    void restoredResultsSayWhenFromAnotherNetwork()
    {
        Fixture f;
        const QString path = f.dir.filePath(QStringLiteral("history.sqlite"));
        history::ScanRecord run;
        run.server = {QStringLiteral("cdn.example"), QStringLiteral("/ws"), 443, kUuid};
        run.startedAt = run.finishedAt = QDateTime::currentDateTimeUtc();
        run.outcomes = {{QStringLiteral("127.0.0.3"), true, 18}};
        run.network = QStringLiteral("0123456789abcdef0123456789abcdef"); // not this one
        QVERIFY(history::HistoryStore(path).record(run));

        // Replaces the facts the current network's identity is built from and returns the previous
        // source; the guard below puts it back even when a check fails.
        const auto previous = history::setNetworkFactsSource([] {
            return history::NetworkFacts{QStringLiteral("wlan0"), QStringLiteral("192.168.1.1"), "\x02\x01", "Home"};
        });
        const auto restore = qScopeGuard([&] { history::setNetworkFactsSource(previous); });
        qputenv("XDG_CONFIG_HOME", f.dir.filePath(QStringLiteral("config")).toLocal8Bit()); // the network key's folder
        history::HistoryWriter writer(path);
        AppController &c = f.make();
        loadServer(c, QStringLiteral("127.0.0."));
        // Attaching the history is what brings the stored run back, with no scan at all; QTRY
        // waits for it to arrive.
        c.session()->setHistory(&writer);
        QTRY_COMPARE(c.session()->results().size(), 1);
        // "just now" because the run's start and finish were set to the current time.
        QCOMPARE(c.session()->resultsAge(), QStringLiteral("from just now, on another network"));
    }
};

QTEST_GUILESS_MAIN(TestControllerRoute)
#include "test_controller_route.moc"
