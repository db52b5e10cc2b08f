// mosswick-scan's history against the loopback lab: what one process records
// another reads back, re-checks, and history files it cannot use.

#include "history_fixture.h"

#include "fake_edge.h"
#include "real_lab.h"

#include "history/history_store.h"
#include "history/sqlite_db.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

struct Run {
    int code;
    QString out;
    QString err;
};

QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList ipsOf(const QList<history::Outcome> &outcomes)
{
    QStringList ips;
    for (const history::Outcome &o : outcomes)
        ips << o.ip;
    return sorted(ips);
}

QList<QJsonObject> jsonLines(const QString &text)
{
    QList<QJsonObject> objects;
    for (const QString &l : lines(text))
        objects << QJsonDocument::fromJson(l.toUtf8()).object();
    return objects;
}

} // namespace

class TestHistoryCliLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeEdge> m_hostile;
    std::unique_ptr<RealLab> m_lab;
    const QStringList m_clean = {"127.0.0.11", "127.0.0.3", "127.0.0.9"}; // sorted as text
    const QString m_forbidden = QStringLiteral("127.0.0.4");
    const QString m_holds = QStringLiteral("127.0.0.8"); // upgrades, then answers too late

    QString historyFile() const { return m_dir.filePath("data/history.sqlite"); }
    history::ServerKey server() const
    {
        const RealLabSetup &s = m_lab->setup();
        return {s.domain, s.path, m_lab->port(), s.uuid};
    }

    QProcess *start(QStringList args, const QString &file) const
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MOSSWICK_HISTORY", file);
        p->setProcessEnvironment(env);
        // The probing commands trust the lab's CA; history probes nothing.
        if (args.first() != u"history")
            args << "--ca" << m_ca.rootPath();
        p->start(QStringLiteral(MOSSWICK_SCAN_BINARY), args);
        return p;
    }

    // The real program in its own process. Waits with the event loop running:
    // the lab's peers live in this process.
    Run runProcess(const QStringList &args, const QString &file = {}) const
    {
        std::unique_ptr<QProcess> p(start(args, file.isEmpty() ? historyFile() : file));
        if (!p->waitForStarted())
            return {-1, {}, "did not start"};
        QEventLoop loop;
        connect(p.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        if (p->state() != QProcess::NotRunning)
            loop.exec();
        return {p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                QString::fromUtf8(p->readAllStandardError())};
    }

    std::optional<history::StoredScan> newest() const
    {
        history::HistoryStore store(historyFile());
        std::optional<history::StoredScan> scan;
        return store.newestScan(server(), &scan) ? scan : std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        RealLabSetup setup;
        m_hostile = std::make_unique<FakeEdge>(m_ca, setup.domain);
        QVERIFY(m_hostile->serve(QHostAddress(m_forbidden), EdgeBehaviour::forbidden));
        QVERIFY(m_hostile->serve(QHostAddress(m_holds), EdgeBehaviour::late204));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.11"), EdgeBehaviour::clean));
        setup.port = m_hostile->port();
        setup.addresses = {QHostAddress("127.0.0.3"), QHostAddress("127.0.0.9")};
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void scanRecordsWhatAnotherProcessReads()
    {
        const Run scan = runProcess({"scan", m_lab->link(), "127.0.0.3", "127.0.0.9", "127.0.0.11", m_forbidden,
                                     "127.0.0.77", "-q"});
        QCOMPARE(scan.code, 0);
        QVERIFY2(scan.err.isEmpty(), qPrintable(scan.err));

        const Run listed = runProcess({"history", m_lab->link(), "--json"});
        QCOMPARE(listed.code, 0);
        QStringList ips;
        for (const QJsonObject &o : jsonLines(listed.out)) {
            ips << o["ip"].toString();
            QCOMPARE(o["probes"].toInt(), 1);
            QCOMPARE(o["received"].toInt(), 1);
            QCOMPARE(o["stable"].toBool(), false);
        }
        QCOMPARE(sorted(ips), m_clean);
        QVERIFY2(listed.err.contains("3 known clean, 0 stable"), qPrintable(listed.err));

        const auto scanned = newest();
        QVERIFY(scanned);
        QCOMPARE(scanned->kind, history::RunKind::scan);
        QCOMPARE(scanned->end, history::RunEnd::finished);
        // The failures, of addresses never clean, are counted, not kept one by one.
        QCOMPARE(ipsOf(scanned->outcomes), m_clean);
        const QMap<ProbeFailure, qint64> failures{{ProbeFailure::refused, 1}, {ProbeFailure::upgradeRefused, 1}};
        QCOMPARE(scanned->failureCounts(), failures);

        // Another UUID on the same name is another user's server.
        const Run stranger = runProcess({"history", m_lab->link("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0")});
        QCOMPARE(stranger.code, 1);
        QVERIFY(stranger.out.isEmpty());
    }

    // Depends on the scan above.
    void recheckTestsTheKnownGoodAgain()
    {
        const Run recheck = runProcess({"recheck", m_lab->link(), "--json", "-q"});
        QCOMPARE(recheck.code, 0);
        QStringList ips;
        for (const QJsonObject &o : jsonLines(recheck.out))
            ips << o["ip"].toString();
        QCOMPARE(sorted(ips), m_clean);
        auto rechecked = newest();
        QVERIFY(rechecked);
        QCOMPARE(rechecked->kind, history::RunKind::retest);
        QCOMPARE(ipsOf(rechecked->outcomes), m_clean); // only those, nothing else

        // --from-history adds them to a scan's own targets; a third clean test
        // makes them stable.
        const Run scan = runProcess({"scan", m_lab->link(), m_forbidden, "--from-history", "-q"});
        QCOMPARE(scan.code, 0);
        rechecked = newest();
        QCOMPARE(ipsOf(rechecked->outcomes), m_clean);
        QCOMPARE(rechecked->failureCounts().value(ProbeFailure::upgradeRefused), 1);
        QCOMPARE(rechecked->ranges, (QStringList{m_forbidden, "history"}));

        const Run noHistory = runProcess({"scan", m_lab->link(), m_forbidden, "--no-history", "-q"});
        QCOMPARE(noHistory.code, 1);
        QCOMPARE(newest()->id, rechecked->id);

        const Run listed = runProcess({"history", m_lab->link()});
        QCOMPARE(listed.code, 0);
        const QStringList rows = lines(listed.out);
        QCOMPARE(rows.size(), 3);
        for (const QString &row : rows)
            QVERIFY2(row.contains("(3/3) stable, last clean just now"), qPrintable(row));
    }

    // A stopped scan keeps what it found, marked as stopped.
    void stoppedScanIsRecorded()
    {
        const QString file = m_dir.filePath("stopped/history.sqlite");
        std::unique_ptr<QProcess> scan(start({"scan", m_lab->link(), "127.0.0.3", "127.0.0.9", m_holds, "--workers=1"},
                                             file));
        QByteArray err;
        connect(scan.get(), &QProcess::readyReadStandardError, this, [&] { err += scan->readAllStandardError(); });
        QVERIFY(scan->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("probed 2/3"), 5000);
        ::kill(pid_t(scan->processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(scan->state() == QProcess::NotRunning, 3000);
        QCOMPARE(scan->exitCode(), 130);
        history::HistoryStore store(file);
        std::optional<history::StoredScan> stopped;
        QVERIFY2(store.newestScan(server(), &stopped), qPrintable(store.error()));
        QVERIFY(stopped);
        QCOMPARE(stopped->end, history::RunEnd::stopped);
        QCOMPARE(ipsOf(stopped->outcomes), (QStringList{"127.0.0.3", "127.0.0.9"}));
    }

    // The history the program cannot use: it scans on and says so once.
    void unusableHistory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("broken file") << "broken";
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("locked database") << "locked";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("a link at the file") << "linked file";
        QTest::newRow("a linked folder") << "linked folder";
    }
    void unusableHistory()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString file = dir.filePath("history.sqlite");
        QString used = file; // where the history is looked for
        if (kind == u"linked file") {
            used = dir.filePath("link.sqlite");
            QVERIFY(QFile::link(file, used));
        } else if (kind == u"linked folder") {
            QVERIFY(QFile::link(dir.path(), dir.filePath("../") + QFileInfo(dir.path()).fileName() + "-link"));
            used = dir.path() + "-link/history.sqlite";
        }
        const auto removeLink = qScopeGuard([&] { QFile::remove(dir.path() + "-link"); });
        if (kind == u"foreign" || kind.startsWith(u"linked")) {
            history::SqliteDb other;
            QVERIFY(other.open(file, std::chrono::milliseconds(100)) && other.exec("CREATE TABLE notes (body TEXT)"));
        } else if (kind == u"broken") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind == u"locked") {
            QVERIFY(history::HistoryStore(file).open());
        }
        // Read before the lock: closing any descriptor of the file drops this
        // process's POSIX locks on it, the holder's included.
        const QByteArray before = testing::historyBytes(file);
        history::SqliteDb holder;
        if (kind == u"locked")
            QVERIFY(holder.open(file, std::chrono::milliseconds(100)) && holder.exec("BEGIN IMMEDIATE"));
        std::optional<testing::UnwritableFolder> readOnly;
        if (kind == u"read-only" && !readOnly.emplace(dir.path()).ok())
            QSKIP("cannot make a folder unwritable here");
        // --from-history reads before the scan and the scan writes after it:
        // two chances to fail, one message.
        const Run r = runProcess({"scan", m_lab->link(), "127.0.0.3", "--from-history", "-q"}, used);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("127.0.0.3 "), qPrintable(r.out));
        QCOMPARE(lines(r.err).size(), 1);
        QVERIFY2(r.err.contains("history") && r.err.contains(used), qPrintable(r.err));
        if (kind.startsWith(u"linked"))
            QVERIFY2(r.err.contains("symbolic link"), qPrintable(r.err));
        holder.close(); // a write that got through would now reach the file
        QCOMPARE(testing::historyBytes(file), before);
    }

    // Runs last: everything above has been written.
    void uuidNeverInTheFile()
    {
        const QByteArray bytes = testing::historyBytes(historyFile());
        QVERIFY(bytes.contains(m_lab->setup().domain.toLatin1()));
        for (const QByteArray &form : testing::uuidForms(m_lab->setup().uuid))
            QVERIFY2(!bytes.contains(form), form.toHex().constData());
    }
};

QTEST_GUILESS_MAIN(TestHistoryCliLab)
#include "test_history_cli_lab.moc"
