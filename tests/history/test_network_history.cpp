// Runs belong to the network they were measured on: the digest that stands
// for a network, the installation's key, the facts read from a real kernel
// (in a namespace of the test's own, with a veth link, a gateway and its
// hardware address), and the history preferring the current network's runs
// and saying when what it lists comes from another.

#include "history_fixture.h"

#include "../engine/route_namespace.h"
#include "../tools/cli_run.h"

#include "engine/vless_parser.h"
#include "history/history_store.h"
#include "history/network_identity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;
using namespace mosswick::testing;
using history::NetworkFacts;

namespace {

// The child process sees this variable as "=1" because factsComeFromTheKernel passes it that way,
// and insideFactsNamespace skips unless it is set, so the kernel check only runs inside the
// namespace.
const char *const kInside = "MOSSWICK_NETWORK_TEST_INSIDE";
const QString kLink = QStringLiteral("vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@edge.lab.test:443?path=%2Fws");

// kHome and kCafe share interface and gateway but differ in the last hardware byte and the Wi-Fi
// name, so they are two networks behind the same gateway address.
const NetworkFacts kHome{"wlan0", "192.168.1.1", QByteArray::fromHex("02aabbccdd01"), "Home"};
const NetworkFacts kCafe{"wlan0", "192.168.1.1", QByteArray::fromHex("02aabbccdd02"), "Cafe"};

// Every record and query below uses this one key from the first config parsed out of kLink, so all
// runs land under the same server.
history::ServerKey server()
{
    return history::serverKeyOf(*parseFirst(kLink).config);
}

// Uses the installation's real key, which networkKey makes on first use. It stops with qFatal on
// an empty key because an empty key yields an empty digest, and runs would then carry no network
// at all.
QString digestOf(const NetworkFacts &facts)
{
    QString error;
    const QByteArray key = history::networkKey(&error);
    if (key.isEmpty())
        qFatal("no network key: %s", qPrintable(error));
    return history::networkDigest(key, facts);
}

history::ScanRecord runOn(const QString &network, const QDateTime &at, const QString &pattern,
                          history::RunKind kind = history::RunKind::scan)
{
    history::ScanRecord r = run(server(), at, pattern, kind);
    r.network = network;
    return r;
}

} // namespace

class TestNetworkHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One timestamp for the whole test keeps the relative ages of recorded runs consistent between
    // methods.
    const QDateTime m_now = QDateTime::currentDateTimeUtc();

    QString historyFile(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        // XDG_CONFIG_HOME is set here before any networkKey call, so the key file is created under
        // m_dir; keyIsMadeOnceAndPrivate checks that path.
        QVERIFY(m_dir.isValid());
        // The key goes to a configuration folder of the test's own.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    }

    // Each row pairs a set of facts with whether its digest must equal kHome's under the same key.
    void digestTellsNetworksApart_data()
    {
        QTest::addColumn<NetworkFacts>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same") << kHome << true;
        QTest::newRow("another gateway hardware address") << kCafe << false;
        QTest::newRow("another interface") << NetworkFacts{"eth0", kHome.gateway, kHome.gatewayHardware, kHome.ssid}
                                           << false;
        QTest::newRow("another gateway") << NetworkFacts{kHome.interfaceName, "192.168.1.254", kHome.gatewayHardware,
                                                         kHome.ssid}
                                         << false;
        QTest::newRow("another Wi-Fi name") << NetworkFacts{kHome.interfaceName, kHome.gateway, kHome.gatewayHardware,
                                                            "Home 5G"}
                                            << false;
        // Parts are kept apart: moving a byte from one to the next is another network.
        QTest::newRow("bytes moved between parts") << NetworkFacts{"wlan", "0192.168.1.1", kHome.gatewayHardware,
                                                                   kHome.ssid}
                                                   << false;
    }

    void digestTellsNetworksApart()
    {
        QFETCH(NetworkFacts, other);
        QFETCH(bool, same);
        // A fixed 32-byte key makes the digest depend on the facts alone, not on this
        // installation.
        const QByteArray key(32, 'k');
        const QString home = history::networkDigest(key, kHome);
        // Whatever the facts, the digest is 32 characters.
        QCOMPARE(home.size(), 32);
        QCOMPARE(history::networkDigest(key, other) == home, same);
        // Under another installation's key, the same network is unrecognisable.
        QVERIFY(history::networkDigest(QByteArray(32, 'K'), other) != home);
        // Empty facts or an empty key both yield an empty digest, the form that stands for no
        // known network.
        QVERIFY(history::networkDigest(key, NetworkFacts{}).isEmpty());
        QVERIFY(history::networkDigest({}, kHome).isEmpty());
    }

    void keyIsMadeOnceAndPrivate()
    {
        QString error;
        // The first call creates the key and the second must return the same bytes, so it is read
        // back rather than made again.
        const QByteArray key = history::networkKey(&error);
        QVERIFY2(key.size() == 32, qPrintable(error));
        QCOMPARE(history::networkKey(&error), key);
        const QFileInfo file(history::networkKeyPath());
        QVERIFY(file.absoluteFilePath().startsWith(m_dir.path()));
        // The owner and user read and write bits are masked off; any bit left would be a group or
        // other permission.
        QCOMPARE(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        // Only network_key is in the folder, so no temporary file is left behind from writing it.
        QCOMPARE(QDir(file.absolutePath()).entryList(QDir::Files), QStringList{"network_key"}); // no leftovers
    }

    void factsComeFromTheKernel()
    {
        const NamespaceRun run = runInNamespace(
            {"ip link add veth0 type veth peer name veth1", "ip link set veth1 up", "ip link set veth0 up",
             "ip addr add 10.9.0.2/24 dev veth0", "ip route add default via 10.9.0.1 dev veth0 metric 200",
             "ip neigh replace 10.9.0.1 lladdr 02:00:5e:00:53:01 dev veth0 nud permanent"},
            QCoreApplication::applicationFilePath(), {"insideFactsNamespace"},
            {QString::fromLatin1(kInside) + QStringLiteral("=1")});
        // When a namespace can't be made here, the test is skipped rather than failed.
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        // The child's exit code carries the inner test's result, and its output goes into the
        // failure message.
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
    }
    void insideFactsNamespace()
    {
        if (!qEnvironmentVariableIsSet(kInside))
            QSKIP("runs inside the namespace factsComeFromTheKernel makes");
        const NetworkFacts facts = history::readNetworkFacts();
        QCOMPARE(facts.interfaceName, QStringLiteral("veth0"));
        QCOMPARE(facts.gateway, QStringLiteral("10.9.0.1"));
        QCOMPARE(facts.gatewayHardware.toHex(':'), QByteArray("02:00:5e:00:53:01"));
    }

    // Without a default route the facts are unknown and currentNetwork is empty, so runs recorded
    // there carry no network.
    void noDefaultRouteIsNoNetwork()
    {
        // The suite's namespace has loopback alone.
        if (!qEnvironmentVariableIsSet("MOSSWICK_LOOPBACK_ONLY"))
            QSKIP("needs the suite's namespace");
        QVERIFY(!history::readNetworkFacts().known());
        QVERIFY(history::currentNetwork().isEmpty());
    }

    void storePrefersThisNetwork()
    {
        const QString home = digestOf(kHome);
        const QString cafe = digestOf(kCafe);
        history::HistoryStore store(historyFile("store.sqlite"));
        // The store is told it is on the cafe network while runs from both home and the cafe are
        // recorded.
        store.setNetwork(cafe);
        // At home .3 was fast and .5 too; at the cafe .3 was slow and .9 clean.
        QVERIFY(store.record(runOn(home, m_now.addSecs(-7200), "3:+10 5:+12")));
        QVERIFY(store.record(runOn(cafe, m_now.addSecs(-3600), "3:+90 9:+80")));
        QVERIFY(store.record(runOn(home, m_now.addSecs(-60), "3:+11 5:+13")));

        QList<history::AddressFigures> figures;
        QVERIFY(store.addresses(server(), {}, {}, &figures));
        QStringList order;
        for (const auto &f : figures)
            order << f.ip + (f.otherNetwork ? QStringLiteral(" elsewhere") : QString());
        // The cafe's addresses come first, .9 at 80 ms before .3 at 90 ms. .5, measured only at
        // home, is last and marked.
        QCOMPARE(order, (QStringList{"127.0.0.9", "127.0.0.3", "127.0.0.5 elsewhere"}));
        // .3's home runs at 10 and 11 ms are left out because the cafe has its own measurement of
        // it.
        QCOMPARE(figures[1].medianDelayMs, 90); // the cafe's own test alone
        QCOMPARE(figures[1].probed, 1);

        QStringList good;
        bool elsewhere = true;
        // Only the cafe's addresses come back: home's .5 is not added, and the elsewhere flag is
        // cleared.
        QVERIFY(store.knownGood(server(), 3, &good, &elsewhere));
        QCOMPARE(good, (QStringList{"127.0.0.9", "127.0.0.3"}));
        QVERIFY(!elsewhere);

        std::optional<history::StoredScan> newest;
        // The newest scan returned is the cafe's from an hour ago, not home's newer run from a
        // minute ago.
        QVERIFY(store.newestScan(server(), &newest));
        QVERIFY(newest && !newest->otherNetwork);
        QCOMPARE(newest->outcomes.first().ip, QStringLiteral("127.0.0.9"));

        // On a third network only other networks' runs exist: they are used, and marked.
        history::HistoryStore elsewhereStore(historyFile("store.sqlite"));
        // No recorded run carries this digest, so every run counts as another network's.
        elsewhereStore.setNetwork(QStringLiteral("00000000000000000000000000000000"));
        QVERIFY(elsewhereStore.knownGood(server(), 1, &good, &elsewhere));
        // Both addresses come from home's newest run.
        QCOMPARE(good, (QStringList{"127.0.0.3", "127.0.0.5"}));
        QVERIFY(elsewhere);
        QVERIFY(elsewhereStore.newestScan(server(), &newest));
        QVERIFY(newest && newest->otherNetwork);
        QCOMPARE(newest->outcomes.first().ip, QStringLiteral("127.0.0.3"));

        // With no network known, nothing is preferred and nothing is marked.
        history::HistoryStore unknown(historyFile("store.sqlite"));
        // With an empty network, the runs of all three networks are pooled.
        unknown.setNetwork({});
        QVERIFY(unknown.addresses(server(), {}, {}, &figures));
        QVERIFY(std::none_of(figures.cbegin(), figures.cend(), [](const auto &f) { return f.otherNetwork; }));
        QCOMPARE(figures.first().ip, QStringLiteral("127.0.0.3")); // clean in all three runs: stable
        // The median of 10, 11 and 90 ms is 11.
        QCOMPARE(figures.first().medianDelayMs, 11);
    }

    void historyCommandListsThisNetworkFirst()
    {
        const QString path = historyFile("cli.sqlite");
        // Points the CLI at this file. The store is closed at the end of the block before the CLI
        // opens it.
        qputenv("MOSSWICK_HISTORY", path.toLocal8Bit());
        {
            history::HistoryStore store(path);
            QVERIFY(store.record(runOn(digestOf(kHome), m_now.addSecs(-3600), "3:+10")));
            QVERIFY(store.record(runOn(digestOf(kCafe), m_now.addSecs(-60), "9:+80")));
        }
        // The CLI then reads kHome as the current network. The guard restores the previous source
        // even when a check fails.
        const auto previous = history::setNetworkFactsSource([] { return kHome; });
        const auto restore = qScopeGuard([&] { history::setNetworkFactsSource(previous); });
        CliRun r = runCli({"history", kLink});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // One line for home's .3 and one for the cafe's .9.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("127.0.0.3 10ms") && !lines[0].contains("another network"), qPrintable(r.out));
        QVERIFY2(lines[1].startsWith("127.0.0.9 80ms") && lines[1].endsWith(", on another network"), qPrintable(r.out));
        QVERIFY2(r.err.contains("1 measured only on another network, listed last"), qPrintable(r.err));

        r = runCli({"history", kLink, "--json"});
        // The last JSON line is the cafe's .9, marked as measured on another network.
        QVERIFY(r.out.split(u'\n', Qt::SkipEmptyParts).last().contains("\"otherNetwork\":true"));

        // On a network nothing was measured on, all of it is from elsewhere.
        history::setNetworkFactsSource([] { return NetworkFacts{"eth0", "10.0.0.1", "x", {}}; });
        r = runCli({"history", kLink});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains("all of them measured on another network than this one"), qPrintable(r.err));
        // .3 leads at 10 ms against .9's 80 ms.
        QVERIFY(r.out.startsWith("127.0.0.3 10ms")); // the fastest, since none is from here
    }
};

QTEST_GUILESS_MAIN(TestNetworkHistory)
#include "test_network_history.moc"
