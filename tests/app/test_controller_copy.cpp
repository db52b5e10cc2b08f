// Copying addresses and config links, with their feedback marks.

#include "controller_fixture.h"

#include "engine/vless_parser.h"

#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

namespace {

// A controller whose single-server scan found `found` (fastest first).
void scanFound(Fixture &f, AppController &c, const QStringList &found, const QString &domain = "cdn.example")
{
    QList<ScriptedScan::Step> script;
    int delay = 100;
    for (const QString &ip : found)
        script.append({ip, true, delay += 10, 1});
    f.scan.scripts[domain] = script;
    QCoro::waitFor(c.toggleScanTask());
}

QString withAddress(VlessConfig config, const QString &ip)
{
    return buildConfigLink(config, ip);
}

} // namespace

class TestControllerCopy : public QObject
{
    Q_OBJECT

private slots:
    void copyTop5()
    {
        Fixture f;
        AppController &c = f.make();
        QCoro::waitFor(c.copyTop5Task());
        QCOMPARE(f.toasts, QStringList{"No clean IPs yet"});
        QVERIFY(f.clipboard.writes.isEmpty());

        c.domainField()->setText("cdn.example");
        c.uuidField()->setText("id");
        scanFound(f, c, {"1.1.1.1", "2.2.2.2", "3.3.3.3"});
        QCoro::waitFor(c.copyTop5Task());
        QCOMPARE(f.clipboard.content.value_or(""), QStringLiteral("1.1.1.1\n2.2.2.2\n3.3.3.3"));
        QCOMPARE(f.toasts.last(), QStringLiteral("Top 3 IPs copied"));

        scanFound(f, c, {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4", "5.5.5.5", "6.6.6.6"});
        QCoro::waitFor(c.copyTop5Task());
        QCOMPARE(f.clipboard.content->count(u'\n'), 4);
        QCOMPARE(f.toasts.last(), QStringLiteral("Top 5 IPs copied"));
    }

    void copyIpMarkMovesAndExpires()
    {
        Fixture f;
        AppController &c = f.make();
        QCoro::waitFor(c.copyIpTask("1.1.1.1"));
        QCOMPARE(c.copiedIp().value_or(""), QStringLiteral("1.1.1.1"));
        QTest::qWait(600);
        QCoro::waitFor(c.copyIpTask("2.2.2.2"));
        QCOMPARE(c.copiedIp().value_or(""), QStringLiteral("2.2.2.2")); // moves at once
        QTest::qWait(800);
        QVERIFY(c.copiedIp()); // 1200 ms run from the last copy
        QTRY_VERIFY_WITH_TIMEOUT(!c.copiedIp(), 1500);
        QVERIFY(f.toasts.isEmpty()); // callers toast, not copyIp
    }

    void failedClipboardWriteStops()
    {
        Fixture f;
        f.clipboard.failWrites = true;
        AppController &c = f.make();
        QCoro::waitFor(c.copyIpTask("1.1.1.1"));
        QVERIFY(!c.copiedIp());
        c.domainField()->setText("cdn.example");
        c.uuidField()->setText("id");
        scanFound(f, c, {"1.1.1.1"});
        QCoro::waitFor(c.generateAndCopyTask());
        QVERIFY(c.generatedText()); // set before the write
        QVERIFY(f.toasts.isEmpty());
    }

    void resolveBase_data()
    {
        QTest::addColumn<QString>("linkText");
        QTest::addColumn<bool>("parsedEarlier");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("expectedDomain"); // empty: a message instead
        QTest::addColumn<QString>("message");
        QTest::newRow("link field wins") << link("U", "link.example", "L") << true << "field.example"
                                         << "link.example" << "";
        QTest::newRow("broken link in field") << "vless://nothing" << true << "field.example" << ""
                                              << "No valid vless:// link found";
        QTest::newRow("remembered parse") << "" << true << "field.example" << "parsed.example" << "";
        QTest::newRow("fields alone") << "not a link" << false << "field.example" << "field.example" << "";
        QTest::newRow("nothing") << "" << false << "" << "" << "No config loaded — paste a VLESS link first.";
    }
    void resolveBase()
    {
        QFETCH(QString, linkText);
        QFETCH(bool, parsedEarlier);
        QFETCH(QString, domain);
        QFETCH(QString, expectedDomain);
        QFETCH(QString, message);
        Fixture f;
        AppController &c = f.make();
        if (parsedEarlier)
            c.parseLink(link("U", "parsed.example", "P"));
        c.domainField()->setText(domain);
        c.uuidField()->setText("id");
        c.linkField()->setText(linkText);
        const AppController::BaseConfig base = c.resolveBase();
        QCOMPARE(base.config.has_value(), !expectedDomain.isEmpty());
        QCOMPARE(base.message.has_value(), !message.isEmpty());
        if (base.config)
            QCOMPARE(base.config->domain, expectedDomain);
        else
            QCOMPARE(*base.message, message);
    }

    void generateFromFieldsAfterRestart()
    {
        Fixture f;
        AppController &c = f.make();
        c.domainField()->setText("cdn.example");
        c.uuidField()->setText("id");
        c.pathField()->setText("ws");
        scanFound(f, c, {"1.1.1.1", "2.2.2.2"});
        QCoro::waitFor(c.generateAndCopyTask());
        VlessConfig expected;
        expected.uuid = "id";
        expected.domain = "cdn.example";
        expected.path = "ws";
        const QStringList lines = c.generatedText().value_or("").split(u'\n');
        QCOMPARE(lines.size(), 5); // top mode repeats addresses, all named alike
        QCOMPARE(lines[0], withAddress(expected, "1.1.1.1"));
        QCOMPARE(lines[2], withAddress(expected, "1.1.1.1"));
        QCOMPARE(lines[1], withAddress(expected, "2.2.2.2"));
        QCOMPARE(f.clipboard.content, c.generatedText());
        QCOMPARE(f.toasts.last(), QStringLiteral("5 configs copied"));

        // Without a domain there is nothing to build from.
        Fixture g;
        AppController &d = g.make();
        d.uuidField()->setText("id");
        d.domainField()->setText("x");
        scanFound(g, d, {"1.1.1.1"}, "x");
        d.domainField()->setText("");
        QCoro::waitFor(d.generateAndCopyTask());
        QCOMPARE(g.toasts.last(), QStringLiteral("No config loaded — paste a VLESS link first."));
        QVERIFY(!d.generatedText());
    }

    void generateWithOneRowSaysConfigs()
    {
        Fixture f;
        AppController &c = f.make();
        c.domainField()->setText("cdn.example");
        c.uuidField()->setText("id");
        QCoro::waitFor(c.generateAndCopyTask());
        QCOMPARE(f.toasts.last(), QStringLiteral("No clean IPs to generate configs from"));
        c.setCount(1);
        scanFound(f, c, {"1.1.1.1"});
        QCoro::waitFor(c.generateAndCopyTask());
        QCOMPARE(f.toasts.last(), QStringLiteral("1 configs copied"));
    }

    void generateWithSeveralLinks()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"1.1.1.1", true, 50, 1}};
        f.scan.scripts["c.example"] = {{"3.3.3.3", true, 70, 1}};
        AppController &c = f.make();
        c.parseLink(link("U", "a.example", "A") + "\n" + link("U", "b.example", "B") + "\n" + link("V", "c.example", "C"));
        QCoro::waitFor(c.toggleScanTask());
        QCoro::waitFor(c.generateAndCopyTask());
        const QStringList lines = c.generatedText().value_or("").split(u'\n');
        QCOMPARE(lines, (QStringList{withAddress(c.configs()[0], "1.1.1.1"), withAddress(c.configs()[2], "3.3.3.3")}));
        QCOMPARE(f.toasts.last(), QStringLiteral("2 configs copied"));
    }

    void copyRowMarkMoves()
    {
        Fixture f;
        AppController &c = f.make();
        c.domainField()->setText("cdn.example");
        c.uuidField()->setText("id");
        scanFound(f, c, {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4"});
        QSignalSpy changed(&c, &AppController::changed);
        for (int index : {-1, 5})
            QCoro::waitFor(c.copyRowConfigTask(index));
        QCOMPARE(changed.size(), 0);
        QCoro::waitFor(c.copyRowConfigTask(1));
        QCOMPARE(c.copiedRow().value_or(-1), 1);
        QCOMPARE(f.toasts.last(), QStringLiteral("Copied: Config #2"));
        QTest::qWait(500);
        QCoro::waitFor(c.copyRowConfigTask(3));
        QCOMPARE(c.copiedRow().value_or(-1), 3);
        QVERIFY(f.clipboard.content->contains("@4.4.4.4:"));
        QTest::qWait(1000);
        QCOMPARE(c.copiedRow().value_or(-1), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!c.copiedRow(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestControllerCopy)
#include "test_controller_copy.moc"
