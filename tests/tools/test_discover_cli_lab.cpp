// mosswick-scan discover against a /16 laid out for real on loopback: every
// address answers TCP and fails TLS, except three clean /24s (the odd hosts
// of one held back).

#include "cli_run.h"
#include "full_disk.h"

#include "discovery_lab.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

using testing::runCli;

QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QString subnetOf(const QString &ip)
{
    return ip.section(u'.', 0, 2);
}

} // namespace

class TestDiscoverCliLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    QTemporaryDir m_dir;
    const QStringList m_clean = {"127.16.0", "127.16.131", "127.16.255"}; // first, middle and last of the /16
    const QString m_slow = QStringLiteral("127.16.131");
    std::unique_ptr<DiscoveryLab> m_lab;

    QStringList discover(QStringList args) const
    {
        return QStringList{"discover", m_lab->link()} + args + QStringList{"--ca", m_ca.rootPath()};
    }

    QString readFile(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        qputenv("MOSSWICK_HISTORY", QFile::encodeName(m_dir.filePath("history.sqlite"))); // this test's alone
        m_lab = std::make_unique<DiscoveryLab>(m_ca, m_clean, int(m_clean.indexOf(m_slow)));
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void findsExactlyTheCleanSubnetsAndScansThemWhole()
    {
        const testing::CliRun r = runCli(discover({"127.16.0.0/16", "--json"}));
        QCOMPARE(r.code, 0);
        QSet<QString> subnets;
        QStringList addresses;
        QList<int> delays;
        for (const QString &line : lines(r.out)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            if (o.contains("subnet")) {
                QVERIFY2(addresses.isEmpty(), "the /24 summary comes first");
                subnets.insert(o.value("subnet").toString());
                QCOMPARE(o.value("samples").toInt(), 2);
                QCOMPARE(o.value("clean_samples").toInt(), 2);
                QVERIFY(o.value("scanned").toBool());
                QCOMPARE(o.value("scanned_clean").toInt(), 254);
            } else {
                addresses << o.value("ip").toString();
                delays << o.value("delayMs").toInt();
            }
        }
        QCOMPARE(subnets, (QSet<QString>{"127.16.0.0/24", "127.16.131.0/24", "127.16.255.0/24"}));
        QCOMPARE(QSet<QString>(addresses.cbegin(), addresses.cend()).size(), 762);
        for (const QString &ip : std::as_const(addresses))
            QVERIFY2(m_clean.contains(subnetOf(ip)), qPrintable(ip));
        QVERIFY(std::is_sorted(delays.cbegin(), delays.cend()));
        // The held-back hosts rank behind the rest (by median: a busy machine
        // may slow any one address).
        QList<int> heldBack, others;
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            const bool slow = subnetOf(addresses[i]) == m_slow && addresses[i].section(u'.', 3).toInt() % 2 == 1;
            (slow ? heldBack : others) << delays[i];
        }
        QCOMPARE(heldBack.size(), 127);
        QVERIFY2(heldBack[heldBack.size() / 2] > others[others.size() / 2] + 50,
                 qPrintable(QStringLiteral("%1 vs %2").arg(heldBack[heldBack.size() / 2]).arg(others[others.size() / 2])));

        QVERIFY2(r.err.contains("stage 1: 2 random hosts of each of 256 /24s\n"), qPrintable(r.err));
        QVERIFY2(r.err.contains("sampled 512/512, clean 6 (100%)\n"), qPrintable(r.err));
        QVERIFY2(r.err.contains("stage 2: the best 3 /24s whole\n"), qPrintable(r.err));
        QVERIFY2(r.err.contains("probed 762/762, clean 762 (100%)\n"), qPrintable(r.err));

        // Recorded: the history knows exactly what was found.
        const testing::CliRun known = runCli({"history", m_lab->link(), "--json"});
        QCOMPARE(known.code, 0);
        QSet<QString> recorded;
        for (const QString &line : lines(known.out))
            recorded.insert(QJsonDocument::fromJson(line.toUtf8()).object().value("ip").toString());
        QCOMPARE(recorded, QSet<QString>(addresses.cbegin(), addresses.cend()));
    }

    // Fewer /24s scanned than found: the others keep their clean samples.
    void onlyTheBestAreScannedWhole()
    {
        const QString csv = m_dir.filePath("found.csv");
        const testing::CliRun r = runCli(discover({"127.16.0.0/16", "--top-24=1", "--per-24", "3", "-o", csv}));
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains("stage 2: the best /24 whole\n"), qPrintable(r.err));
        QVERIFY2(r.err.contains("probed 254/254, clean 254 (100%)\n"), qPrintable(r.err));
        QVERIFY2(r.err.contains("clean /24s: 3 of 256 sampled\n"), qPrintable(r.err));
        static const QRegularExpression summary(
            QStringLiteral("\n  (127\\.16\\.\\d+)\\.0/24 3/3 samples clean, median \\d+ms(, scanned whole: 254 clean)?"));
        int scanned = 0;
        QSet<QString> found;
        for (auto it = summary.globalMatch(r.err); it.hasNext();) {
            const auto m = it.next();
            found.insert(m.captured(1));
            scanned += m.hasCaptured(2) ? 1 : 0;
        }
        QCOMPARE(found, QSet<QString>(m_clean.cbegin(), m_clean.cend()));
        QCOMPARE(scanned, 1);
        const QStringList out = lines(r.out);
        QCOMPARE(out.size(), 254 + 3 + 3);
        QCOMPARE(lines(readFile(csv)).size(), 1 + out.size());
    }

    // An -o file the disk won't take: kept as it was, said, and status 3.
    void unwritableOutputIsReported_data()
    {
        QTest::addColumn<bool>("onSmallDisk");
        QTest::newRow("a full disk") << true;
        QTest::newRow("/dev/full") << false;
    }
    void unwritableOutputIsReported()
    {
        QFETCH(bool, onSmallDisk);
        const testing::UnwritableFile file(onSmallDisk);
        if (!file.skipReason().isEmpty())
            QSKIP(qPrintable(file.skipReason()));
        const testing::CliRun r = runCli(discover({m_clean[0], "-q", "--format=csv", "-o", file.path()}));
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("mosswick-scan discover: cannot write '" + file.path() + "': No space left on device"),
                 qPrintable(r.err));
        QVERIFY(file.earlierFileKept());
        QCOMPARE(lines(r.out).size(), 254);
    }

    void badBlocksAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("larger than /8") << QStringList{"127.0.0.0/7"} << "'127.0.0.0/7' is larger than a /8";
        QTest::newRow("host bits") << QStringList{"127.16.5.0/16"}
                                   << "'127.16.5.0/16' has host bits set: the block starts at 127.16.0.0/16";
        QTest::newRow("an address") << QStringList{"127.16.0.9"} << "'127.16.0.9' is not a block";
        QTest::newRow("placeholders in the text stay as written") << QStringList{"%1.%2/8"} << "'%1.%2/8' is not a block: use a.b.c.0/N with N from 8 to 24";
        QTest::newRow("a bad block after good ones") << QStringList{"127.16.0.0/16", "127.16.0.0/25"}
                                                     << "'127.16.0.0/25' is smaller than a /24";
        QTest::newRow("two /8s") << QStringList{"126.0.0.0/8", "127.0.0.0/8"}
                                 << "the blocks hold 131072 /24s; at most 65536 (a /8) in one run";
        QTest::newRow("no block") << QStringList{} << "expected at least one BLOCK";
        QTest::newRow("no samples") << QStringList{"127.16.0", "--per-24=0"} << "--per-24 needs a whole number from 1 to 254";
        QTest::newRow("no rate") << QStringList{"127.16.0", "--rate", "0"} << "--rate needs a whole number from 1";
    }
    void badBlocksAreUsageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const testing::CliRun r = runCli(discover(args));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.startsWith("mosswick-scan discover: "), qPrintable(r.err));
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QVERIFY2(!r.err.contains("stage 1"), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // In a pipe, progress comes a tenth of the way at a time; the stage is
    // said at once (one probe a second: the first tenth is a minute away).
    void stageIsSaidAtOnceInAPipe()
    {
        QProcess run;
        QByteArray err;
        connect(&run, &QProcess::readyReadStandardError, this, [&] { err += run.readAllStandardError(); });
        run.start(QStringLiteral(MOSSWICK_SCAN_BINARY), discover({"127.16.0.0/16", "--rate=1", "--workers=1"}));
        QVERIFY(run.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!err.isEmpty(), 20000);
        QCOMPARE(err, QByteArray("stage 1: 2 random hosts of each of 256 /24s\n"));
        ::kill(pid_t(run.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 3000);
        QCOMPARE(run.exitCode(), 130);
    }

    // Ctrl+C keeps what was found: in stage 1 the clean samples, in stage 2
    // the whole scan's finds so far; both with the /24 summary and the file.
    void interruptKeepsWhatWasFound_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("waitFor"); // a progress line of the stage
        QTest::addColumn<int>("stage");
        // Two probes a second, one test at a time: a sample takes 0.5-1.5 s.
        QTest::newRow("stage 1") << QStringList{"127.16.0.0/23", "--rate=2", "--workers=1"}
                                 << "sampled [1-3]/4, clean [1-3] " << 1;
        QTest::newRow("stage 2") << QStringList{"127.16.0", "--per-24=1", "--rate=40"} << "probed \\d+/254, clean [1-9]"
                                 << 2;
    }
    void interruptKeepsWhatWasFound()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, waitFor);
        QFETCH(int, stage);
        const QString csv = m_dir.filePath(QStringLiteral("stopped-%1.csv").arg(stage));
        QProcess run;
        QByteArray err;
        connect(&run, &QProcess::readyReadStandardError, this, [&] { err += run.readAllStandardError(); });
        run.start(QStringLiteral(MOSSWICK_SCAN_BINARY), discover(args + QStringList{"-o", csv}));
        QVERIFY(run.waitForStarted());
        const QRegularExpression progress(waitFor);
        QTRY_VERIFY_WITH_TIMEOUT(progress.match(QString::fromUtf8(err)).hasMatch(), 20000);
        ::kill(pid_t(run.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 3000);
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 130);

        const QString errText = QString::fromUtf8(err);
        QVERIFY2(errText.contains(QStringLiteral("interrupted in stage %1: ").arg(stage)), qPrintable(errText));
        QVERIFY2(errText.contains("\n  127.16.0.0/24 "), qPrintable(errText));
        QCOMPARE(errText.contains("stage 2:"), stage == 2);
        const QStringList found = lines(QString::fromUtf8(run.readAllStandardOutput()));
        QVERIFY(!found.isEmpty());
        QVERIFY(found.size() < (stage == 1 ? 3 : 254));
        for (const QString &line : found)
            QVERIFY2(QRegularExpression("^127\\.16\\.0\\.\\d+ \\d+ms$").match(line).hasMatch(), qPrintable(line));
        QCOMPARE(lines(readFile(csv)).size(), 1 + found.size()); // with the CSV header
    }
};

QTEST_GUILESS_MAIN(TestDiscoverCliLab)
#include "test_discover_cli_lab.moc"
