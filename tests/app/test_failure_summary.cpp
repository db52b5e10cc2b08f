// Why a scan found nothing clean: which reason leads, what the count lines say.

#include "app/failure_summary.h"

#include <QSignalSpy>
#include <QTest>

using namespace mosswick;

namespace {

struct Kinds {
    QList<std::pair<ProbeFailure, int>> counts;
    QString detail; // the status line of refused upgrades
};

} // namespace

Q_DECLARE_METATYPE(Kinds)

class TestFailureSummary : public QObject
{
    Q_OBJECT

private slots:
    void headlineAdviceAndLines_data()
    {
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("adviceStart");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("untrusted everywhere")
            << Kinds{{{ProbeFailure::tlsUntrusted, 254}}, {}} << "The server's certificate is not trusted"
            << "Check the server's certificate chain" << QStringList{"254 certificate not trusted"};
        // A CDN range mostly refuses whatever the server does; the few that
        // answered TLS tell what is wrong.
        QTest::newRow("front beats the refusals")
            << Kinds{{{ProbeFailure::refused, 250}, {ProbeFailure::upgradeRefused, 4}}, "HTTP/1.1 404 Not Found"}
            << "The WebSocket upgrade was refused (HTTP/1.1 404 Not Found)" << "Check the path"
            << QStringList{"250 connection refused", "4 upgrade refused: HTTP/1.1 404 Not Found"};
        QTest::newRow("nothing reached the front")
            << Kinds{{{ProbeFailure::connectTimeout, 200}, {ProbeFailure::refused, 54}}, {}}
            << "The addresses did not answer" << "Check the range"
            << QStringList{"200 no answer", "54 connection refused"};
        QTest::newRow("silent tunnel")
            << Kinds{{{ProbeFailure::tunnelSilent, 3}, {ProbeFailure::tlsWrongName, 1}}, {}}
            << "The tunnel stayed silent" << "Check the UUID"
            << QStringList{"3 tunnel silent", "1 certificate for another name"};
        QTest::newRow("tie goes nearer the server")
            << Kinds{{{ProbeFailure::tlsUntrusted, 2}, {ProbeFailure::tunnelSilent, 2}}, {}}
            << "The tunnel stayed silent" << "Check the UUID"
            << QStringList{"2 tunnel silent", "2 certificate not trusted"};
    }

    void headlineAdviceAndLines()
    {
        QFETCH(Kinds, kinds);
        QFETCH(QString, headline);
        QFETCH(QString, adviceStart);
        QFETCH(QStringList, lines);

        FailureSummary summary;
        int n = 0;
        for (const auto &[kind, count] : kinds.counts) {
            for (int i = 0; i < count; ++i) {
                const QString ip = QStringLiteral("127.0.0.%1").arg(++n % 250 + 1);
                summary.add({ip, false, 0, kind, kind == ProbeFailure::upgradeRefused ? kinds.detail : QString()});
            }
        }
        summary.add({QStringLiteral("127.0.0.9"), true, 12}); // clean ones are no failures
        summary.add({QStringLiteral("127.0.0.8"), false, 0, ProbeFailure::aborted}); // nor stopped probes
        QVERIFY(summary.available());
        QCOMPARE(summary.headline(), headline);
        QVERIFY2(summary.advice().startsWith(adviceStart), qPrintable(summary.advice()));
        QCOMPARE(summary.breakdown(), lines);
    }

    void emptyUntilFailuresAndClearedAgain()
    {
        FailureSummary summary;
        QSignalSpy changed(&summary, &FailureSummary::changed);
        QVERIFY(!summary.available());
        QCOMPARE(summary.headline(), QString());
        summary.add({QStringLiteral("127.0.0.1"), false, 0, ProbeFailure::aborted});
        QVERIFY(!summary.available()); // a scan stopped at once explains nothing
        summary.add({QStringLiteral("127.0.0.2"), false, 0, ProbeFailure::refused});
        QCOMPARE(changed.count(), 0); // the views hear of it once the counts settle
        summary.publish();
        QCOMPARE(changed.count(), 1);
        summary.clear();
        QVERIFY(!summary.available());
        QVERIFY(summary.breakdown().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFailureSummary)
#include "test_failure_summary.moc"
