// mosswick-scan probe/scan against the loopback lab: nginx + v2ray on the clean
// addresses, hostile fake edges beside them on the same port.

#include "cli_run.h"
#include "full_disk.h"

#include "dropped_range.h"
#include "fake_edge.h"
#include "real_lab.h"
#include "syn_drop_listener.h"
#include "two_port_edges.h"

#include "engine/vless_parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace mosswick;
using namespace mosswick::lab;

namespace {

using Run = testing::CliRun;
using testing::runCli;

// Empty pieces are dropped, so a trailing newline or blank lines do not add to a line count.
QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Waits with the event loop running: the lab's peers live in this process.
bool finishes(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return false;
    // A local event loop that quits when the process finishes or after 30 s. The answer is read
    // from the process state, so a timeout yields false. A blocking wait would stall the lab peers
    // that run on this same loop.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return process.state() == QProcess::NotRunning;
}

// Single-quotes one argument for a shell; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
QString shellQuoted(const QString &arg)
{
    QString quoted = arg;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

// initTestCase sets up a private CA, a fake edge with one hostile behaviour per address, and a
// real lab on the same port for the clean addresses. A single link therefore reaches every
// address, and the result depends only on which address is probed.
class TestScanCliLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    // Holds target lists and output files written during the run.
    QTemporaryDir m_dir;
    // Owns the hostile fake edge; its port also becomes the real lab's port.
    std::unique_ptr<FakeEdge> m_hostile;
    std::unique_ptr<RealLab> m_lab;
    // Addresses served by the real lab; m_slowClean is served by the fake edge instead.
    const QStringList m_clean = {"127.0.0.3", "127.0.0.9"};
    const QString m_slowClean = QStringLiteral("127.0.0.11"); // clean, answers 300 ms late

    // Appends the lab CA. Command lines built without it meet the untrusted-certificate case, as
    // in outcomes.
    QStringList withCa(QStringList args) const { return args << "--ca" << m_ca.rootPath(); }

    // The lab link with its transport switched to gRPC, which the probe cannot carry.
    QString grpcLink() const { return m_lab->link().replace("type=ws", "type=grpc"); }

    // The real program, stdout and stderr apart.
    Run runProcess(const QStringList &args) const
    {
        // Starts the built program. If it does not start, or does not finish within 30 s, the
        // result has code -1 and "did not finish" as its stderr, so the assertions print that.
        QProcess p;
        p.start(QStringLiteral(MOSSWICK_SCAN_BINARY), args);
        if (!p.waitForStarted() || !finishes(p))
            return {-1, {}, "did not finish"};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The real program on a pseudo-terminal (stdout and stderr both go there).
    Run runOnTerminal(const QStringList &args) const
    {
        // script runs a single shell command string, so the program and each argument are quoted
        // and joined.
        QStringList quoted{shellQuoted(QStringLiteral(MOSSWICK_SCAN_BINARY))};
        for (const QString &arg : args)
            quoted << shellQuoted(arg);
        QProcess p;
        // script gives the program a pseudo-terminal: -q drops its own banner, -e passes on the
        // program's exit status, and /dev/null takes the typescript copy. The program's output
        // arrives on script's stdout.
        p.start(QStringLiteral("script"), {"-q", "-e", "-c", quoted.join(u' '), "/dev/null"});
        if (!p.waitForStarted() || !finishes(p))
            return {-1, {}, "did not finish"};
        // stderr is left empty because both streams reach stdout through the terminal.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), {}};
    }

    // 127.0.6.0/24: two clean edges in each half, a refusing upgrade beside
    // them, nothing on the rest.
    std::unique_ptr<FakeEdge> halfCleanEdge()
    {
        auto edge = std::make_unique<FakeEdge>(m_ca, RealLabSetup{}.domain);
        for (const char *ip : {"127.0.6.20", "127.0.6.21", "127.0.6.200", "127.0.6.201"})
            edge->serve(QHostAddress(QString::fromLatin1(ip)), EdgeBehaviour::clean);
        edge->serve(QHostAddress("127.0.6.30"), EdgeBehaviour::forbidden);
        return edge;
    }
    QString edgeLink(const FakeEdge &edge) const
    {
        // The replacement includes the colon and the question mark, so only the port in the
        // authority changes, even if the same digits appear elsewhere in the link.
        return m_lab->link().replace(QStringLiteral(":%1?").arg(m_lab->port()), QStringLiteral(":%1?").arg(edge.port()));
    }

    // Gives an empty string for a file that cannot be opened, so the line-count checks fail
    // instead of the test crashing.
    QString readFile(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    // Order matters here. The hostile edge must listen first, because its port is copied into
    // setup.port before RealLab is built. The answer delay is set before the slow clean address is
    // served.
    void initTestCase()
    {
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        RealLabSetup setup;
        m_hostile = std::make_unique<FakeEdge>(m_ca, setup.domain);
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.4"), EdgeBehaviour::forbidden));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.5"), EdgeBehaviour::okThroughTunnel));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.6"), EdgeBehaviour::selfSigned));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.7"), EdgeBehaviour::wrongName));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.8"), EdgeBehaviour::late204));
        QVERIFY(m_hostile->serve(QHostAddress("127.0.0.10"), EdgeBehaviour::expired));
        setup.port = m_hostile->port();
        // Only clean answers wait, so the hostile edges above are unaffected.
        m_hostile->setAnswerDelay(std::chrono::milliseconds(300));
        QVERIFY(m_hostile->serve(QHostAddress(m_slowClean), EdgeBehaviour::clean));
        for (const QString &ip : m_clean)
            setup.addresses << QHostAddress(ip);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    // Without flags, a scan prints "IP Nms" lines on stdout, fastest first.
    void scanPrintsTheRankedCleanAddresses()
    {
        const Run r = runCli(withCa({"scan", m_lab->link(), "127.0.0"}));
        QCOMPARE(r.code, 0);
        static const QRegularExpression line(QStringLiteral("^(\\S+) (\\d+)ms$"));
        QStringList found;
        int previous = -1;
        for (const QString &l : lines(r.out)) {
            const auto m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            found << m.captured(1);
            // previous starts at -1, so the first delay always passes. Each later delay must be no
            // smaller than the one before.
            QVERIFY(m.captured(2).toInt() >= previous);
            previous = m.captured(2).toInt();
        }
        QCOMPARE(found.last(), m_slowClean); // 300 ms behind the real server
        found.sort();
        QCOMPARE(found, (QStringList{m_slowClean, m_clean[0], m_clean[1]}));
        // Not a terminal: a progress line at every tenth, then the summary.
        const QStringList err = lines(r.err);
        // 254 addresses give ten progress lines, one at each tenth, plus the summary; line index 9
        // is the last progress line.
        QCOMPARE(err.size(), 11);
        QVERIFY2(err[9].startsWith("probed 254/254, clean 3 (100%)"), qPrintable(err[9]));
        // The summary gives elapsed time with one decimal.
        QVERIFY2(QRegularExpression("^3 clean of 254 in \\d+\\.\\d s$").match(err[10]).hasMatch(), qPrintable(err[10]));
    }

    // The server behind two ports where each is filtered on some addresses:
    // every address is found on the port where it is clean, with a row, a
    // link and a history entry for each such port, by every command that
    // probes. A and B stand for the two ports; each row runs after a scan
    // that filled a fresh history (recheck reads its known-good addresses).
    void portsFindTheCleanPortOfEachAddress_data()
    {
        QTest::addColumn<QStringList>("args");
        // Full tests per reported row: one plus the number of rounds, so --rounds 2 gives 3.
        QTest::addColumn<int>("tests"); // full tests behind each row
        const QStringList addresses{"127.0.7.1", "127.0.7.2", "127.0.7.3", "127.0.7.4"};
        // LINK and A,B are placeholders, filled in by the test function once TwoPortEdges has
        // chosen its ports.
        QTest::newRow("scan") << QStringList{"scan", "LINK"} + addresses + QStringList{"--ports", "A,B"} << 1;
        QTest::newRow("scan, rounds per row")
            << QStringList{"scan", "LINK"} + addresses + QStringList{"--ports", "A,B", "--rounds", "2"} << 3;
        // recheck is given no addresses; it takes them from the history filled by the seeding
        // scan.
        QTest::newRow("recheck") << QStringList{"recheck", "LINK", "--ports", "A,B"} << 1;
        // discover sweeps 127.0.7, tests up to 254 addresses in its best /24, and keeps one /24.
        QTest::newRow("discover") << QStringList{"discover", "LINK", "127.0.7", "--per-24", "254", "--top-24", "1",
                                                 "--ports", "A,B"}
                                  << 1;
    }
    void portsFindTheCleanPortOfEachAddress()
    {
        QFETCH(QStringList, args);
        QFETCH(int, tests);
        // Two edges on two ports for 127.0.7, each filtered on some addresses; the expected list
        // below shows which.
        TwoPortEdges edges(m_ca, QStringLiteral("127.0.7"));
        QVERIFY(edges.ok);
        const QString a = QString::number(edges.first.port());
        const QString b = QString::number(edges.second.port());
        const QString link = edgeLink(edges.first);
        QTemporaryDir home;
        // Each row gets a fresh history file. The scope guard unsets the variable even when a
        // failed comparison returns early.
        qputenv("MOSSWICK_HISTORY", home.filePath("history.sqlite").toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("MOSSWICK_HISTORY"); });
        // .1 is clean only on A, .2 on both, .3 only on B, and .4 on neither; so an address may
        // appear once per clean port.
        QStringList expected{"127.0.7.1:" + a, "127.0.7.2:" + a, "127.0.7.2:" + b, "127.0.7.3:" + b};
        expected.sort();
        // Reduces JSON rows to sorted "ip:port" keys. Objects without an ip are skipped, and when
        // rows ran several tests each, "passed/tests" is appended.
        const auto rowsOf = [](const Run &run, int testsEach) {
            QStringList found;
            for (const QString &l : lines(run.out)) {
                const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
                if (!o.contains("ip"))
                    continue; // discover's lines of /24s
                found << o.value("ip").toString() + u':' + QString::number(o.value("port").toInt());
                if (testsEach > 1) // each row re-tested on its own port: every test passed
                    found.last() += QStringLiteral(" %1/%2").arg(o.value("passed").toInt()).arg(o.value("tests").toInt());
            }
            found.sort();
            return found;
        };
        // The seeding scan both fills the history that recheck reads and checks the expected set
        // itself.
        const Run scan = runCli(withCa({"scan", link, "127.0.7.1", "127.0.7.2", "127.0.7.3", "127.0.7.4", "--ports",
                                        a + u',' + b, "--json", "-q"}));
        QCOMPARE(scan.code, 0);
        QCOMPARE(rowsOf(scan, 1), expected);

        args.replaceInStrings(QStringLiteral("LINK"), link);
        args.replaceInStrings(QStringLiteral("A,B"), a + u',' + b);
        const Run r = runCli(withCa(args << "--json" << "-q"));
        QCOMPARE(r.code, 0);
        QStringList withTests = expected;
        // The regex "$" matches once at the end of each entry, adding " 3/3" when tests is 3:
        // every test on each row must pass.
        if (tests > 1)
            withTests.replaceInStrings(QRegularExpression("$"), QStringLiteral(" %1/%1").arg(tests));
        QCOMPARE(rowsOf(r, tests), withTests);
    }

    // Links carry the clean port; a re-check on one port knows only what was
    // clean there.
    void portsReachLinksAndHistory()
    {
        // .1 is clean only behind the first edge, and .2 and .3 only behind the second.
        const QString domain = RealLabSetup{}.domain;
        FakeEdge first(m_ca, domain);
        FakeEdge second(m_ca, domain);
        QVERIFY(first.serve(QHostAddress("127.0.7.1"), EdgeBehaviour::clean));
        for (const char *ip : {"127.0.7.2", "127.0.7.3"})
            QVERIFY(second.serve(QHostAddress(QString::fromLatin1(ip)), EdgeBehaviour::clean));
        const QString a = QString::number(first.port());
        const QString b = QString::number(second.port());
        QTemporaryDir home;
        qputenv("MOSSWICK_HISTORY", home.filePath("history.sqlite").toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("MOSSWICK_HISTORY"); });

        // The ports are listed B before A. Each link must still carry the port its address was
        // clean on, not the first one listed.
        const Run links = runCli(
            withCa({"scan", edgeLink(first), "127.0.7.1", "127.0.7.3", "--ports", b + u',' + a, "--links", "-q"}));
        QCOMPARE(links.code, 0);
        QCOMPARE(lines(links.out).size(), 2);
        QVERIFY2(links.out.contains("@127.0.7.3:" + b + u'?'), qPrintable(links.out));
        QVERIFY2(links.out.contains("@127.0.7.1:" + a + u'?'), qPrintable(links.out));

        // A link on the second edge's port and no --ports: only .3 was clean there, so .1 (clean
        // on A) is not rechecked.
        const Run recheck = runCli(withCa({"recheck", edgeLink(second), "--json", "-q"}));
        QCOMPARE(recheck.code, 0);
        QStringList rechecked;
        for (const QString &l : lines(recheck.out))
            rechecked << QJsonDocument::fromJson(l.toUtf8()).object().value("ip").toString();
        QCOMPARE(rechecked, QStringList{"127.0.7.3"});
    }

    // Exit status, stdout and the gist of stderr for whole command lines.
    void outcomes_data()
    {
        // out is a regex over all of stdout; each err entry must appear somewhere in stderr.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // pattern over the whole of stdout
        QTest::addColumn<QStringList>("err");
        const QString link = m_lab->link();
        // probe prints "IP ok Nms" for a clean address.
        QTest::newRow("probe clean") << withCa({"probe", link, "127.0.0.3"}) << 0 << "^127\\.0\\.0\\.3 ok \\d+ms\n$"
                                     << QStringList{};
        // Results come in argument order, and one clean address is enough for status 0.
        QTest::newRow("probe in the order given")
            << withCa({"probe", link, "127.0.0.4", "127.0.0.9"}) << 0
            << "^127\\.0\\.0\\.4 fail\n127\\.0\\.0\\.9 ok \\d+ms\n$" << QStringList{};
        // When no address is clean, probe exits with 1 and adds a hint for the failure kind.
        QTest::newRow("probe 403") << withCa({"probe", link, "127.0.0.4"}) << 1 << "^127\\.0\\.0\\.4 fail\n$"
                                   << QStringList{"upgrade refused: HTTP/1.1 403 Forbidden", "check the link's path"};
        // .77 and .78 have nothing listening. The tally groups the causes with their counts,
        // indented under the headline.
        QTest::newRow("scan finds nothing") << withCa({"scan", link, "127.0.0.4", "127.0.0.77", "127.0.0.78"}) << 1
                                            << "^$"
                                            << QStringList{"no clean address among 3", "    2 refused or unreachable",
                                                           "    1 upgrade refused: HTTP/1.1 403 Forbidden"};
        // Without --ca, both clean addresses fail the TLS check, and the hint points at --ca.
        QTest::newRow("private CA without --ca") << QStringList{"scan", link, "127.0.0.3", "127.0.0.9"} << 1 << "^$"
                                                 << QStringList{"2 TLS: certificate untrusted", "pass --ca FILE"};
        QTest::newRow("wrong path") << withCa({"scan", m_lab->link({}, "/nope"), "127.0.0.3"}) << 1 << "^$"
                                    << QStringList{"upgrade refused: HTTP/1.1 404"};
        QTest::newRow("wrong uuid") << withCa({"scan", m_lab->link("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), "127.0.0.3"})
                                    << 1 << "^$" << QStringList{"tunnel silent", "check the link's UUID"};
        // A gRPC link gets a warning up front and a note with the result; the only target is the
        // 403 edge.
        QTest::newRow("transport the probe cannot carry")
            << withCa({"scan", grpcLink(), "127.0.0.4"}) << 1 << "^$"
            << QStringList{"warning: the link has type=grpc", "note: the link has type=grpc"};
        // The only clean address is 300 ms late, so a 200 ms cap leaves nothing to print and the
        // status is 1.
        QTest::newRow("clean, but slower than --max-delay")
            << withCa({"scan", link, m_slowClean, "--max-delay", "200"}) << 1 << "^$"
            << QStringList{"1 clean, but none within the limits (fastest "};
        QTest::newRow("--max-delay keeps the fast ones")
            << withCa({"scan", link, m_slowClean, "127.0.0.3", "127.0.0.9", "--max-delay=200", "-q"}) << 0
            << "^127\\.0\\.0\\.\\d+ \\d+ms\n127\\.0\\.0\\.\\d+ \\d+ms\n$" << QStringList{};
        // Of the slow clean and the 403 edge, only the slow one is clean; the regex demands at
        // least 300 ms.
        QTest::newRow("--top") << withCa({"scan", link, m_slowClean, "127.0.0.4", "--top=1", "-q"}) << 0
                               << "^127\\.0\\.0\\.11 [3-9]\\d\\d+ms\n$" << QStringList{};
        // Each JSON row has the delay under both key spellings, and the backreference forces the
        // two values to match.
        QTest::newRow("json lines") << withCa({"scan", link, "127.0.0.3", "--json", "-q"}) << 0
                                    << "^\\{\"ip\":\"127\\.0\\.0\\.3\",\"delay_ms\":(\\d+),\"delayMs\":\\1\\}\n$"
                                    << QStringList{};
        QTest::newRow("--min-delay keeps the slow one")
            << withCa({"scan", link, m_slowClean, "127.0.0.3", "--min-delay", "200", "-q"}) << 0
            << "^127\\.0\\.0\\.11 [3-9]\\d\\d+ms\n$" << QStringList{};
        // One round after the first pass makes two tests, shown as (2/2).
        QTest::newRow("--max-loss after rounds")
            << withCa({"scan", link, "127.0.0.3", "--rounds=1", "--max-loss=0", "-q"}) << 0
            << "^127\\.0\\.0\\.3 \\d+ms jitter \\d+ms loss 0% \\(2/2\\)\n$" << QStringList{};
        // User text comes back as it was written.
        QTest::newRow("link path holding %2F, literally")
            << withCa({"scan", m_lab->link({}, "/x%2Fws%1"), "127.0.0.3"}) << 1 << "^$"
            << QStringList{"check the link's path (/x%2Fws%1)"};
    }
    void outcomes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QStringList, err);
        const Run r = runProcess(args); // its own process: --ca roots stay for the life of one
        // On failure both streams are printed, as either may explain a stdout mismatch.
        QVERIFY2(QRegularExpression(out).match(r.out).hasMatch(), qPrintable(r.out + r.err));
        for (const QString &part : err)
            QVERIFY2(r.err.contains(part), qPrintable(r.err));
        // The status is checked last, so a wrong output shows its text before the status is
        // examined.
        QCOMPARE(r.code, code);
    }

    // Why each hostile edge failed, as scripts read it and as people do.
    void reasons_data()
    {
        QTest::addColumn<QString>("ip");
        // reason is the key scripts read from --json; label is the wording -v prints. Both are
        // empty for a clean address.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("label");
        QTest::newRow("clean") << "127.0.0.3" << QString() << QString();
        QTest::newRow("403") << "127.0.0.4" << "upgrade-refused" << "upgrade refused: HTTP/1.1 403 Forbidden";
        QTest::newRow("200 through the tunnel") << "127.0.0.5" << "tunnel-silent" << "tunnel silent";
        QTest::newRow("self-signed") << "127.0.0.6" << "tls-untrusted" << "TLS: certificate untrusted";
        QTest::newRow("wrong name") << "127.0.0.7" << "tls-wrong-name" << "TLS: certificate for another name";
        QTest::newRow("expired") << "127.0.0.10" << "tls-expired" << "TLS: certificate expired";
        // Nothing listens on 127.0.0.77.
        QTest::newRow("nothing listens") << "127.0.0.77" << "refused" << "refused or unreachable";
    }
    void reasons()
    {
        QFETCH(QString, ip);
        QFETCH(QString, reason);
        QFETCH(QString, label);
        const Run json = runCli(withCa({"probe", m_lab->link(), ip, "--json"}));
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(o.value("ip").toString(), ip);
        QCOMPARE(o.value("ok").toBool(), reason.isEmpty());
        QCOMPARE(o.value("reason").toString(), reason);
        // A clean result has a JSON null reason, not an empty string; toString alone could not
        // tell the two apart.
        QCOMPARE(o.value("reason").isNull(), reason.isEmpty());
        QCOMPARE(json.code, reason.isEmpty() ? 0 : 1);

        // -v adds the reason's label after "fail:".
        const Run verbose = runCli(withCa({"probe", m_lab->link(), ip, "-v"}));
        if (reason.isEmpty())
            QVERIFY2(verbose.out.startsWith(ip + " ok "), qPrintable(verbose.out));
        else
            QVERIFY2(verbose.out.startsWith(ip + " fail: " + label), qPrintable(verbose.out));
    }

    void blocksAndFilesProbeEachAddressOnce()
    {
        const QString targets = m_dir.filePath("targets.txt");
        QFile file(targets);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# the lab\n127.0.0.9\n\n127.0.0.0/24   # the whole block, .9 again inside\n");
        file.close();
        const Run r = runCli(withCa({"scan", m_lab->link(), "127.0.0.3", "--from", targets, "127.0.1.0/24"}));
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains("probed 508/508, clean 3 (100%)\n3 clean of 508 in "), qPrintable(r.err));
        QCOMPARE(lines(r.out).size(), 3);
    }

    void connectTimeoutEndsAFilteredAddress()
    {
        const SynDropListener filtered(QHostAddress("127.0.0.200"));
        QVERIFY(filtered.ok());
        const QString link = QStringLiteral("vless://id@edge.lab.test:%1?path=%2Fws").arg(filtered.port());
        // The bare 300 is read as milliseconds; the reason key is connect-timeout.
        const Run probe = runCli({"probe", link, "127.0.0.200", "--connect-timeout=300", "--json"});
        QCOMPARE(probe.code, 1);
        QCOMPARE(QJsonDocument::fromJson(probe.out.toUtf8()).object().value("reason").toString(),
                 QStringLiteral("connect-timeout"));
        const Run scan = runCli({"scan", link, "127.0.0.200", "--connect-timeout", "300"});
        QCOMPARE(scan.code, 1);
        QVERIFY2(scan.err.contains("1 no answer to the TCP connect - the addresses drop connections"),
                 qPrintable(scan.err));
    }

    // Ranges that drop every packet, as censors do: decided by the sweep in
    // its connect limit, reported as "no answer", and only the clean
    // addresses of the answering half found.
    void droppedRangesAreNoAnswer_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QStringList>("clean");
        QTest::addColumn<int>("silent");
        // Dropping .128 to .254 silences 127 addresses and leaves the two lower clean edges;
        // dropping the whole /24 silences all 254.
        QTest::newRow("upper half of a /24") << "127.0.6.128/25" << QStringList{"127.0.6.20", "127.0.6.21"} << 127;
        QTest::newRow("the whole /24") << "127.0.6.0/24" << QStringList{} << 254;
    }
    void droppedRangesAreNoAnswer()
    {
        QFETCH(QString, dropped);
        QFETCH(QStringList, clean);
        QFETCH(int, silent);
        const DroppedRange range(dropped);
        // DroppedRange may be unavailable where it runs; the test is then skipped with its stated
        // reason.
        if (!range.ok())
            QSKIP(qPrintable(range.error()));
        const auto edge = halfCleanEdge();
        // "127.0.6." is the trailing-dot form of a /24. --no-history keeps these runs out of the
        // shared history.
        const Run r = runCli(withCa({"scan", edgeLink(*edge), "127.0.6.", "--json", "--no-history"}));
        QCOMPARE(r.code, clean.isEmpty() ? 1 : 0);
        QStringList found;
        for (const QString &line : lines(r.out))
            found << QJsonDocument::fromJson(line.toUtf8()).object().value("ip").toString();
        found.sort();
        QCOMPARE(found, clean);
        // Every address is decided, dropped ones included, so progress reaches 254/254. The silent
        // count is checked only when nothing answered.
        QVERIFY2(r.err.contains(QStringLiteral("probed 254/254, clean %1 (100%)").arg(clean.size())), qPrintable(r.err));
        if (clean.isEmpty())
            QVERIFY2(r.err.contains(QStringLiteral("%1 no answer to the TCP connect").arg(silent)), qPrintable(r.err));
    }

    // Ctrl+C while the sweep waits on a dropped half: the program ends at
    // once and keeps the clean addresses of the half that answered.
    void interruptMidSweepKeepsWhatWasFound()
    {
        // The dropped upper half, with a 60 s connect limit below, would hold the sweep for a
        // minute.
        const DroppedRange range(QStringLiteral("127.0.6.128/25"));
        if (!range.ok())
            QSKIP(qPrintable(range.error()));
        const auto edge = halfCleanEdge();
        QProcess scan;
        QByteArray err;
        connect(&scan, &QProcess::readyReadStandardError, this, [&] { err += scan.readAllStandardError(); });
        scan.start(QStringLiteral(MOSSWICK_SCAN_BINARY), withCa({"scan", edgeLink(*edge), "127.0.6.",
                                                                 "--connect-timeout=60s", "--no-history"}));
        QVERIFY(scan.waitForStarted());
        // The lower half, .1 to .127, answers, so progress reaching 127 with 2 clean means it is
        // done.
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("probed 127/254, clean 2"), 20000); // the lower half decided
        ::kill(pid_t(scan.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(scan.state() == QProcess::NotRunning, 20000); // not the sweep's minute
        // 130 is 128 plus SIGINT's number, 2.
        QCOMPARE(scan.exitCode(), 130);
        // The summary counts what was probed (127) out of what was named (254).
        QVERIFY2(err.contains("interrupted: 2 clean of 127 probed (254 named) in "), err.constData());
        QStringList found;
        for (const QString &l : lines(QString::fromUtf8(scan.readAllStandardOutput())))
            found << l.section(u' ', 0, 0);
        found.sort();
        QCOMPARE(found, (QStringList{"127.0.6.20", "127.0.6.21"}));
    }

    void linksParseBackWithRankAndDelay()
    {
        // Two clean addresses and the 403 edge give two links, ranked fastest first.
        const Run r = runCli(withCa({"scan", m_lab->link(), m_slowClean, "127.0.0.3", "127.0.0.4", "--links", "-q"}));
        QCOMPARE(r.code, 0);
        const QList<VlessConfig> links = parseAll(r.out);
        QCOMPARE(links.size(), 2);
        const VlessConfig server = *parse(m_lab->link());
        // Each name becomes "lab #RANK DELAYms", with the rank counting from 1.
        static const QRegularExpression name(QStringLiteral("^lab #(\\d) (\\d+)ms$"));
        for (int i = 0; i < 2; ++i) {
            const auto m = name.match(links[i].name);
            QVERIFY2(m.hasMatch(), qPrintable(links[i].name));
            QCOMPARE(m.captured(1).toInt(), i + 1);
            VlessConfig same = links[i];
            // With the name restored, each link must equal the server's own link.
            same.name = server.name;
            QCOMPARE(same, server);
        }
        // The second link is the slow edge, at 300 ms or more.
        QVERIFY(name.match(links[1].name).captured(2).toInt() >= 300);
        QVERIFY(lines(r.out)[0].contains("@127.0.0.3:"));
        QVERIFY(lines(r.out)[1].contains("@" + m_slowClean + ":"));
    }

    // A name that begins with an invisible character is tested as the name
    // the IDNA mapping makes of it, and that same name is written.
    void linksCarryTheNameTested()
    {
        const VlessConfig server = *parse(m_lab->link());
        // U+200B is placed right after the @, in front of the domain.
        const QString invisible = m_lab->link().replace("@" + server.domain, QStringLiteral("@\u200b") + server.domain);
        const Run r = runCli(withCa({"scan", invisible, m_clean[0], "--links", "-q"}));
        QCOMPARE(r.code, 0);
        QCOMPARE(lines(r.out).size(), 1);
        // Both sni= and host= carry the plain domain, without the invisible character.
        QVERIFY2(r.out.contains("&sni=" + server.domain + "&") && r.out.contains("&host=" + server.domain + "&"),
                 qPrintable(r.out));
        QCOMPARE(parse(r.out.trimmed())->domain, server.domain);
    }

    void filesParseBack()
    {
        const QString csv = m_dir.filePath("clean.csv");
        const QString json = m_dir.filePath("clean.out");
        const QStringList targets = {m_slowClean, "127.0.0.3", "127.0.0.9", "127.0.0.4"};
        // CSV comes out with no --format given; JSON is asked for by name on a file ending .out.
        QCOMPARE(runCli(withCa(QStringList{"scan", m_lab->link()} + targets + QStringList{"-q", "-o", csv})).code, 0);
        // --top cuts what is printed, never the file.
        const Run top = runCli(withCa(QStringList{"scan", m_lab->link()} + targets
                                      + QStringList{"-q", "--output=" + json, "--format", "json", "--top", "2"}));
        QCOMPARE(top.code, 0);
        // --top 2 limits stdout to two lines, while the file below keeps all three.
        QCOMPARE(lines(top.out).size(), 2);

        const QStringList rows = lines(readFile(csv));
        // A header and the three clean addresses; the 403 edge has no row.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QStringLiteral("ip,delay_ms,tests,passed,loss,jitter_ms"));
        // The slow edge is ranked last, with a delay in the 300s.
        QVERIFY2(rows[3].startsWith(m_slowClean + ",3"), qPrintable(rows[3]));
        for (const QString &row : rows.mid(1))
            QVERIFY2(QRegularExpression("^127\\.0\\.0\\.\\d+,\\d+,1,1,0,0$").match(row).hasMatch(), qPrintable(row));

        const QJsonArray array = QJsonDocument::fromJson(readFile(json).toUtf8()).array();
        QCOMPARE(array.size(), 3);
        QStringList ips;
        for (const auto &entry : array) {
            const QJsonObject o = entry.toObject();
            // QJsonObject keys come back sorted, so the expected list is alphabetical and holds
            // both spellings of the delay and jitter keys.
            QCOMPARE(o.keys(), (QStringList{"delayMs", "delay_ms", "ip", "jitterMs", "jitter_ms", "loss", "passed",
                                            "probes", "received", "tests"}));
            ips << o.value("ip").toString();
        }
        QCOMPARE(ips.last(), m_slowClean);
        ips.sort();
        QCOMPARE(ips, (QStringList{m_slowClean, m_clean[0], m_clean[1]}));
    }

    void roundsAddMedianJitterAndLoss()
    {
        const QString csv = m_dir.filePath("rounds.csv");
        // --rounds=2 makes three tests per address.
        const Run r = runCli(withCa({"scan", m_lab->link(), "127.0.0.3", "127.0.0.9", m_slowClean, "--rounds=2", "-o", csv}));
        QCOMPARE(r.code, 0);
        static const QRegularExpression line(QStringLiteral("^\\S+ (\\d+)ms jitter \\d+ms loss 0% \\(3/3\\)$"));
        const QStringList out = lines(r.out);
        QCOMPARE(out.size(), 3);
        for (const QString &l : out)
            QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
        QVERIFY(out.last().startsWith(m_slowClean));
        QVERIFY(r.err.contains("round 2/2: tested 3/3, clean 3 (100%)"));
        for (const QString &row : lines(readFile(csv)).mid(1))
            QVERIFY2(row.contains(QRegularExpression(",3,3,0,\\d+$")), qPrintable(row));
    }

    // Progress as a person at a terminal sees it, and as a log file gets it.
    void progressFollowsWhereStderrGoes()
    {
        // One clean address, one 403 and one that refuses: three steps.
        const QStringList args = withCa({"scan", m_lab->link(), "127.0.0.3", "127.0.0.4", "127.0.0.77"});
        const Run terminal = runOnTerminal(args);
        QVERIFY2(terminal.code == 0, qPrintable(terminal.out));
        // On a terminal, each progress update starts with a carriage return and an erase-line
        // sequence, so it is redrawn in place; the "(100%)" form is never shown there.
        QVERIFY2(terminal.out.contains("\r\x1b[Kprobed 3/3, clean 1"), qPrintable(terminal.out));
        QVERIFY2(!terminal.out.contains("(100%)"), qPrintable(terminal.out));

        const Run pipe = runProcess(args);
        QCOMPARE(pipe.code, 0);
        QVERIFY(!pipe.err.contains(u'\r'));
        QVERIFY(!pipe.err.contains(u'\x1b'));
        // Through a pipe, progress is plain lines: one per third and then the summary.
        QCOMPARE(lines(pipe.err).size(), 4); // three steps of a third each, the summary
        QVERIFY2(pipe.err.contains("probed 3/3, clean 1 (100%)\n1 clean of 3 in "), qPrintable(pipe.err));

        // -q silences stderr entirely; the 403 edge and the refusing address leave no trace.
        const Run quiet = runProcess(args + QStringList{"-q"});
        QCOMPARE(quiet.code, 0);
        QVERIFY2(quiet.err.isEmpty(), qPrintable(quiet.err));
        QVERIFY(quiet.out.startsWith("127.0.0.3 "));
    }

    // `scan ... -o FILE | head -1`: the reader leaves before the results
    // come; the file is complete and the run ends as it would have.
    void closedStdoutKeepsTheFile()
    {
        const QString csv = m_dir.filePath("closed.csv");
        QStringList command{shellQuoted(QStringLiteral(MOSSWICK_SCAN_BINARY))};
        for (const QString &arg : withCa({"scan", m_lab->link(), m_clean[0], m_clean[1], m_slowClean, "-o", csv}))
            command << shellQuoted(arg);
        // `true` has left long before the results come: the pipe is closed.
        QProcess p;
        // PIPESTATUS[0] is the scan's own status, not true's. A death by SIGPIPE would show as 141
        // (128 + 13).
        p.start(QStringLiteral("bash"), {"-c", command.join(u' ') + " | true; echo \"${PIPESTATUS[0]}\""});
        QVERIFY(p.waitForStarted());
        QVERIFY(finishes(p));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("0\n")); // not 141: no SIGPIPE
        // A header plus the three clean addresses.
        QCOMPARE(lines(readFile(csv)).size(), 4);
    }

    // An -o file the disk won't take: the earlier file stays whole, stderr
    // says why, the status says so, and the results still reach stdout.
    void unwritableOutputIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("onSmallDisk");
        for (const char *command : {"scan", "history"}) {
            // Each command runs twice: once against a genuinely full small filesystem, once
            // against /dev/full.
            QTest::addRow("%s on a full disk", command) << command << true;
            QTest::addRow("%s to /dev/full", command) << command << false;
        }
    }
    void unwritableOutputIsReported()
    {
        QFETCH(QString, command);
        QFETCH(bool, onSmallDisk);
        // Supplies a path whose writes fail for lack of space, and a skip reason where that cannot
        // be arranged.
        const testing::UnwritableFile file(onSmallDisk);
        if (!file.skipReason().isEmpty())
            QSKIP(qPrintable(file.skipReason()));
        // The history knows the clean addresses from the scans before.
        const QStringList args = command == u"scan" ? withCa({"scan", m_lab->link(), m_clean[0], m_clean[1], "-q"})
                                                    : QStringList{"history", m_lab->link(), "-q"};
        const Run r = runCli(args + QStringList{"-o", file.path(), "--format=csv"});
        // 3 is distinct from 1 (nothing clean) and 2 (command line refused).
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("mosswick-scan %1: cannot write '%2': No space left on device; any "
                                               "earlier file there is left as it was\n")
                                    .arg(command, file.path())),
                 qPrintable(r.err));
        QVERIFY(file.earlierFileKept());
        QStringList found;
        for (const QString &line : lines(r.out))
            found << line.section(u' ', 0, 0);
        // The results must still reach stdout despite the failed file.
        for (const QString &ip : m_clean)
            QVERIFY2(found.contains(ip), qPrintable(r.out));
    }

    // "-" reads the targets from standard input, with lines in messages.
    void targetsFromStandardInput()
    {
        QProcess p;
        // With "-", targets come from stdin; the comment line is skipped.
        p.start(QStringLiteral(MOSSWICK_SCAN_BINARY), withCa({"scan", m_lab->link(), "--from", "-", "-q"}));
        QVERIFY(p.waitForStarted());
        p.write("# from a pipe\n127.0.0.3\n127.0.0.9\n");
        p.closeWriteChannel();
        QVERIFY(finishes(p));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(lines(QString::fromUtf8(p.readAllStandardOutput())).size(), 2);

        // The same QProcess is reused once the first run has finished. No --ca is needed, as the
        // bad line is refused before any probe.
        p.start(QStringLiteral(MOSSWICK_SCAN_BINARY), {"scan", m_lab->link(), "--from", "-"});
        QVERIFY(p.waitForStarted());
        p.write("127.0.0.3\n127.0.0.300\n");
        p.closeWriteChannel();
        QVERIFY(finishes(p));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Line numbers are given against "(standard input)" in place of a file name.
        QVERIFY2(err.contains("(standard input):2: '127.0.0.300' is not a target"), qPrintable(err));
    }

    // More workers than the cores keep honest get a note; the cores are
    // those the run may use (pinned here with taskset).
    void workerNoticeFollowsTheCores_data()
    {
        QTest::addColumn<QString>("cpus");
        QTest::addColumn<int>("workers");
        QTest::addColumn<bool>("noted");
        // Pinned to CPU 0 with taskset -c 0: 12 workers pass without a note, and 13 or more get
        // one.
        QTest::newRow("12 on one core") << "0" << 12 << false;
        QTest::newRow("13 on one core") << "0" << 13 << true;
        QTest::newRow("64 on one core") << "0" << 64 << true;
    }
    void workerNoticeFollowsTheCores()
    {
        QFETCH(QString, cpus);
        QFETCH(int, workers);
        QFETCH(bool, noted);
        QProcess p;
        p.start(QStringLiteral("taskset"), QStringList{"-c", cpus, QStringLiteral(MOSSWICK_SCAN_BINARY)}
                                               + withCa({"scan", m_lab->link(), "127.0.0.3", "-q", "--workers",
                                                         QString::number(workers)}));
        QVERIFY(p.waitForStarted());
        QVERIFY(finishes(p));
        QCOMPARE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(err.contains(QStringLiteral("note: %1 workers on 1 core: the delays will read higher").arg(workers)),
                 noted);
    }

    void signalStopsAndKeepsWhatWasFound_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
        // Each code is 128 plus the signal's number: 2 for SIGINT, 15 for SIGTERM.
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    }
    void signalStopsAndKeepsWhatWasFound()
    {
        QFETCH(int, signal);
        QFETCH(int, code);
        const QString csv = m_dir.filePath(QStringLiteral("stopped-%1.csv").arg(signal));
        QProcess scan;
        QByteArray err;
        // stderr is gathered as it arrives, since the kill is timed on a progress line.
        connect(&scan, &QProcess::readyReadStandardError, this, [&] { err += scan.readAllStandardError(); });
        // One worker: the clean addresses first, then an edge that holds its
        // test for 2.4 s; with four addresses every one is a progress step.
        scan.start(QStringLiteral(MOSSWICK_SCAN_BINARY),
                   withCa({"scan", m_lab->link(), m_clean[0], m_clean[1], "127.0.0.8", "127.0.0.5", "--workers=1", "-o",
                           csv}));
        QVERIFY(scan.waitForStarted());
        // The two clean addresses are done, and the single worker is held on 127.0.0.8.
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("probed 2/4, clean 2"), 5000);
        ::kill(pid_t(scan.processId()), signal);
        // Two seconds is less than that edge's 2.4 s hold, so the program must stop without
        // finishing the test.
        QTRY_VERIFY_WITH_TIMEOUT(scan.state() == QProcess::NotRunning, 2000);
        // NormalExit: the program handles the signal and exits by itself rather than being ended
        // by it.
        QCOMPARE(scan.exitStatus(), QProcess::NormalExit);
        QCOMPARE(scan.exitCode(), code);
        QVERIFY2(err.contains("interrupted: 2 clean of 2 probed (4 named) in "), err.constData());
        QStringList found;
        for (const QString &l : lines(QString::fromUtf8(scan.readAllStandardOutput())))
            found << l.section(u' ', 0, 0);
        found.sort();
        QCOMPARE(found, m_clean);
        // The file holds a header plus the two addresses found before the signal.
        QCOMPARE(lines(readFile(csv)).size(), 3);
    }
};

// Runs with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestScanCliLab)
#include "test_scan_cli_lab.moc"
