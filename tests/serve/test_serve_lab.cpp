// `mosswick-scan serve` against the loopback lab: the subscription read over
// HTTP, every link through a real v2ray client, a served address that starts
// refusing replaced, a wrong token refused, SIGTERM ending it.

#include "serve_lab.h"

#include "dropped_range.h"
#include "lab_ports.h"
#include "real_lab.h"

#include "engine/vless_parser.h"
#include "history/history_store.h"
#include "serve/subscription_documents.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

using namespace mosswick;
using namespace mosswick::lab;
using namespace mosswick::serve_lab;

namespace {

// Turns the event loop (the lab's responder is in this process) until `done`
// says true or `limit` passes.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    // qWaitFor keeps processing events while it polls `done`, so the in-process responder keeps
    // answering. It returns whether `done` became true before the limit, given here as whole
    // milliseconds.
    return QTest::qWaitFor(done, int(limit.count()));
}

// Empty pieces are dropped, so a trailing newline does not add an empty line.
QStringList linesOf(const QByteArray &text)
{
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}


} // namespace

// One serve process, started in initTestCase, is shared by the slots, which run in order and rely
// on it. servesCleanLinksThatWorkInV2ray waits for two links, refusingAddressIsReplaced swaps one
// of them, sigtermEndsItAndReleasesThePort ends the process, and onceRefreshesPrintsAndExits
// starts a new one on the same history.
class TestServeLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    // Holds the config directory (the token file) and the history database, which both reach serve
    // through its environment.
    QTemporaryDir m_dir;
    std::unique_ptr<RealLab> m_lab;
    // The lab's addresses. Every served link must name one of them, inside the 127.0.0 range given
    // to serve.
    const QStringList m_clean = {"127.0.0.3", "127.0.0.5", "127.0.0.7", "127.0.0.9"};
    QProcess m_serve;
    quint16 m_port = 0;
    // The token taken from the URL that serve prints, used to build every request path.
    QByteArray m_token;

    // The served links (empty while nothing is served).
    QStringList links()
    {
        // Anything but 200 reads as no links. Waits can therefore keep polling before serve has
        // finished its first period.
        const HttpReply reply = get(m_port, '/' + m_token + "/links");
        return reply.status == 200 ? linesOf(reply.body) : QStringList();
    }

    QString addressOf(const QString &link) const
    {
        // Captures the dotted digits between '@' and ':', the link's IPv4 address. It is empty
        // when the link has none.
        static const QRegularExpression at(QStringLiteral("@([0-9.]+):"));
        return at.match(link).captured(1);
    }

private slots:
    void initTestCase()
    {
        if (!onlyLoopback())
            QSKIP("needs a network namespace with only lo (scripts/test runs one)");
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        RealLabSetup setup;
        for (const QString &ip : m_clean)
            setup.addresses << QHostAddress(ip);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables point into the temporary directory, so the token file and the history
        // land where this test later reads them.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("MOSSWICK_HISTORY"), m_dir.filePath(QStringLiteral("history.sqlite")));
        m_serve.setProcessEnvironment(env);
        m_port = freePort();
        // Two links, refreshed every 10s (the lowest allowed period), served on the chosen port.
        // --show-url makes the subscription URL serve's first line of stdout.
        m_serve.start(QStringLiteral(MOSSWICK_SCAN_BINARY),
                      {"serve", m_lab->link(), "127.0.0", "--count", "2", "--every", "10s", "--listen",
                       "127.0.0.1:" + QString::number(m_port), "--show-url", "--ca", m_ca.rootPath()});
        QVERIFY(m_serve.waitForStarted());
        // Stops waiting early if serve exits. The empty or partial line then fails the URL match
        // below, which prints stderr.
        QVERIFY(waitFor([&] { return m_serve.canReadLine() || m_serve.state() == QProcess::NotRunning; },
                        std::chrono::seconds(60)));
        const QString url = QString::fromUtf8(m_serve.readLine()).trimmed();
        // The URL must be exactly host, port, a 22-character token in the URL-safe base64
        // alphabet, then /sub.
        const QRegularExpression form(QStringLiteral("^http://127\\.0\\.0\\.1:%1/([A-Za-z0-9_-]{22})/sub$").arg(m_port));
        const QRegularExpressionMatch m = form.match(url);
        if (!m.hasMatch())
            QFAIL(qPrintable(url + QString::fromLocal8Bit(m_serve.readAllStandardError())));
        m_token = m.captured(1).toLatin1();
        // The token file: the one in the URL, readable by its owner only.
        QFile kept(m_dir.filePath(QStringLiteral("config/Mosswick/serve-token")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll().trimmed(), m_token);
        // The group and other read bits must both be clear.
        QCOMPARE(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void cleanupTestCase()
    {
        // sigtermEndsItAndReleasesThePort normally ends serve already. This kill only covers a run
        // that stopped early.
        if (m_serve.state() != QProcess::NotRunning) {
            m_serve.kill();
            m_serve.waitForFinished(5000);
        }
    }

    void servesCleanLinksThatWorkInV2ray()
    {
        // Gives serve up to 120 s to finish its first period with two links.
        QVERIFY(waitFor([&] { return links().size() == 2; }, std::chrono::seconds(120)));
        const HttpReply sub = get(m_port, '/' + m_token + "/sub");
        QCOMPARE(sub.status, 200);
        QCOMPARE(sub.header("Cache-Control"), QByteArray("no-store"));
        QCOMPARE(sub.header("Profile-Update-Interval"), QByteArray("1"));
        // The /sub body is the base64 of the links, one link per line.
        const QStringList served = linesOf(QByteArray::fromBase64(sub.body.trimmed()));
        QCOMPARE(served.size(), 2);
        for (qsizetype i = 0; i < served.size(); ++i) {
            const auto config = parse(served[i]);
            QVERIFY2(config, qPrintable(served[i]));
            // Names follow the served order, numbered from 1 and appended to the lab link's name.
            QCOMPARE(config->name, QStringLiteral("lab #%1").arg(i + 1));
            QVERIFY2(m_clean.contains(addressOf(served[i])), qPrintable(served[i]));
            // Through a real client: the served configuration for the best
            // one, the same builder for the others.
            const QByteArray json = i == 0 ? get(m_port, '/' + m_token + "/v2ray.json").body
                                           : serve::v2rayClientConfig({*config, addressOf(served[i]), 1});
            V2rayClient client(json, m_ca.rootPath());
            QVERIFY2(client.check().isEmpty(), qPrintable(client.check()));
            QVERIFY2(client.start(), qPrintable(client.error()));
            // The responder's request count must rise, which shows the fetch really went through
            // the proxy to the lab.
            const int before = m_lab->responder().requests();
            const HttpReply through = client.fetchThrough(m_lab->responder().serverPort(), "/generate_204");
            QCOMPARE(through.status, 204);
            QVERIFY(m_lab->responder().requests() > before);
        }
        // The best address's configuration names one of the served ones.
        const HttpReply json = get(m_port, '/' + m_token + "/v2ray.json");
        QCOMPARE(json.header("Content-Type"), QByteArray("application/json"));
        // Either address may appear, since the test does not fix which one counts as best.
        QVERIFY(json.body.contains('"' + addressOf(served[0]).toLatin1() + '"')
                || json.body.contains('"' + addressOf(served[1]).toLatin1() + '"'));
    }

    void wrongTokenAndOtherPathsGetABare404_data()
    {
        QTest::addColumn<QByteArray>("target");
        QByteArray flipped = m_token;
        // Changes the character at index 5 to a different letter, so the length stays at 22 and
        // only one character differs.
        flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
        QTest::newRow("token one character off") << '/' + flipped + "/sub";
        // 21 characters, one short of a full token.
        QTest::newRow("token cut short") << '/' + m_token.left(21) + "/sub";
        QTest::newRow("token longer") << '/' + m_token + "A/sub";
        QTest::newRow("no token") << QByteArray("/sub");
        QTest::newRow("root") << QByteArray("/");
        QTest::newRow("unknown document") << '/' + m_token + "/clash.yaml";
        // The bare token, with no document after it, also gets 404.
        QTest::newRow("token alone") << '/' + m_token;
    }
    void wrongTokenAndOtherPathsGetABare404()
    {
        QFETCH(QByteArray, target);
        const HttpReply reply = get(m_port, target);
        QCOMPARE(reply.status, 404);
        QVERIFY(reply.body.isEmpty());
        // Even the reply's head must not echo the token.
        QVERIFY(!reply.head.contains(m_token));
    }

    void refusingAddressIsReplaced()
    {
        // Relies on servesCleanLinksThatWorkInV2ray having left two links served.
        const QStringList before = links();
        QCOMPARE(before.size(), 2);
        const QString gone = addressOf(before.at(1));
        const QString kept = addressOf(before.at(0));
        RefusedAddress refused(gone);
        QVERIFY2(refused.ok(), qPrintable(refused.error()));
        QStringList after;
        QVERIFY(waitFor(
            [&] {
                after = links();
                // Done once two links are served again and none of them names the refused address.
                return after.size() == 2 && !after.join(u'\n').contains('@' + gone + ':');
            },
            std::chrono::seconds(120)));
        // The working one keeps its place and name; the replacement is clean.
        QCOMPARE(addressOf(after.at(0)), kept);
        // "#lab%20%231" is "lab #1" percent-encoded, so the kept link also kept its number.
        QVERIFY(after.at(0).endsWith(QStringLiteral("#lab%20%231")));
        QVERIFY(after.at(1).endsWith(QStringLiteral("#lab%20%232")));
        QVERIFY(m_clean.contains(addressOf(after.at(1))));
    }

    void sigtermEndsItAndReleasesThePort()
    {
        QElapsedTimer clock;
        clock.start();
        // On Unix terminate() sends SIGTERM.
        m_serve.terminate();
        QVERIFY(waitFor([&] { return m_serve.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
        qInfo("SIGTERM to exit: %lld ms", clock.elapsed());
        QCOMPARE(m_serve.exitStatus(), QProcess::NormalExit);
        // 128 plus the signal number, the shell's convention for an end caused by a signal.
        QCOMPARE(m_serve.exitCode(), 128 + SIGTERM);
        const QString log = QString::fromLocal8Bit(m_serve.readAllStandardError());
        // When MOSSWICK_ARTIFACTS is set, the log is kept there for inspection whatever the checks
        // below decide.
        if (const QByteArray artifacts = qgetenv("MOSSWICK_ARTIFACTS"); !artifacts.isEmpty()) {
            QFile kept(QString::fromLocal8Bit(artifacts) + QStringLiteral("/serve_lab.log"));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(log.toUtf8());
        }
        QVERIFY2(!log.contains(QString::fromLatin1(m_token)), "the token reached the log");
        QVERIFY2(!log.contains(m_lab->setup().uuid), "the UUID reached the log");
        // The replacement in refusingAddressIsReplaced must have been logged.
        QVERIFY2(log.contains(QStringLiteral("replacing it")), qPrintable(log));
        QTcpServer again;
        // Listening on the same port succeeds only if serve released it on exit.
        QVERIFY2(again.listen(QHostAddress::LocalHost, m_port), "the port was not released");

        // The periods are in the history, as runs of their own kind that do
        // not count as scans.
        history::HistoryStore store(m_dir.filePath(QStringLiteral("history.sqlite")));
        std::optional<history::StoredScan> newest;
        // The newest stored run for the lab's server must be of kind watch, the kind serve's
        // periods are recorded as.
        QVERIFY(store.newestScan(history::serverKeyOf(*parse(m_lab->link())), &newest));
        QVERIFY(newest);
        QCOMPARE(newest->kind, history::RunKind::watch);
        QStringList good;
        // Watch runs do not count as scans, so no address is known good.
        QVERIFY(store.knownGood(history::serverKeyOf(*parse(m_lab->link())), 3, &good));
        QVERIFY(good.isEmpty());
    }

    // For cron: one refresh (from what the history holds of the last
    // periods, the ranges scanned if too few pass), the links, the exit.
    void onceRefreshesPrintsAndExits()
    {
        // A fresh process with the same environment, so it reads the same history and token
        // directory. It asks for three links while the lab has four clean addresses.
        QProcess once;
        once.setProcessEnvironment(m_serve.processEnvironment());
        once.start(QStringLiteral(MOSSWICK_SCAN_BINARY),
                   {"serve", m_lab->link(), "127.0.0", "--count", "3", "--once", "--ca", m_ca.rootPath()});
        QVERIFY(waitFor([&] { return once.state() == QProcess::NotRunning; }, std::chrono::seconds(120)));
        QCOMPARE(once.exitCode(), 0);
        const QStringList printed = linesOf(once.readAllStandardOutput());
        QCOMPARE(printed.size(), 3);
        for (qsizetype i = 0; i < printed.size(); ++i) {
            QVERIFY2(m_clean.contains(addressOf(printed[i])), qPrintable(printed[i]));
            // Printed links are numbered in the order they are printed.
            QVERIFY(printed[i].endsWith(QStringLiteral("#lab%20%23") + QString::number(i + 1)));
        }
    }
};

QTEST_GUILESS_MAIN(TestServeLab)
#include "test_serve_lab.moc"
