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
    // Each address gets an ok step with delays 110, 120, 130 and so on and a 1 ms pause, so the
    // results rank in the order given.
    QList<ScriptedScan::Step> script;
    int delay = 100;
    for (const QString &ip : found)
        script.append({ip, true, delay += 10, 1});
    f.scan.scripts[domain] = script;
    // Runs the scan to its end before returning, so the results are in place for the copy calls
    // that follow.
    QCoro::waitFor(c.session()->toggleScanTask());
}

// The expected link for a result is built with the parser's own buildConfigLink, so tests compare
// against the same formatting.
QString withAddress(VlessConfig config, const QString &ip)
{
    return buildConfigLink(config, ip);
}

} // namespace

// Tests of copying addresses, config lines and row configs through AppController, with the fake
// clipboard and scripted scan.
class TestControllerCopy : public QObject
{
    Q_OBJECT

private slots:
    // With no results, the copy only raises a toast; with three, all three are copied one per
    // line; with six, only the first five, hence four line breaks.
    void copyTop5()
    {
        Fixture f;
        AppController &c = f.make();
        QCoro::waitFor(c.copy()->copyTop5Task());
        QCOMPARE(f.toasts, QStringList{"No clean IPs yet"});
        QVERIFY(f.clipboard.writes.isEmpty());

        c.intake()->domainField()->setText("cdn.example");
        c.intake()->uuidField()->setText("id");
        scanFound(f, c, {"1.1.1.1", "2.2.2.2", "3.3.3.3"});
        QCoro::waitFor(c.copy()->copyTop5Task());
        QCOMPARE(f.clipboard.content.value_or(""), QStringLiteral("1.1.1.1\n2.2.2.2\n3.3.3.3"));
        QCOMPARE(f.toasts.last(), QStringLiteral("Top 3 IPs copied"));

        scanFound(f, c, {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4", "5.5.5.5", "6.6.6.6"});
        QCoro::waitFor(c.copy()->copyTop5Task());
        QCOMPARE(f.clipboard.content->count(u'\n'), 4);
        QCOMPARE(f.toasts.last(), QStringLiteral("Top 5 IPs copied"));
    }

    void copyIpMarkMovesAndExpires()
    {
        Fixture f;
        // Shortens the address mark's hold to 200 ms, so the test need not wait out the window's
        // own timing.
        f.timings.copiedIpHold = 200ms;
        AppController &c = f.make();
        QCoro::waitFor(c.copy()->copyIpTask("1.1.1.1"));
        QCOMPARE(c.copy()->copiedIp().value_or(""), QStringLiteral("1.1.1.1"));
        // The second copy comes 120 ms into the first one's hold; a check
        // 120 ms after it falls past where the first hold would have ended.
        std::optional<QString> movedTo, heldAt;
        QVERIFY(runSpaced(120ms, {[&] {
                                      c.copy()->copyIp("2.2.2.2");
                                      movedTo = c.copy()->copiedIp();
                                  },
                                  [&] { heldAt = c.copy()->copiedIp(); }}));
        QCOMPARE(movedTo.value_or(""), QStringLiteral("2.2.2.2")); // moves at once
        QCOMPARE(heldAt.value_or(""), QStringLiteral("2.2.2.2"));  // the hold runs from the last copy
        // Polls until the hold that began at the second copy has run out.
        QTRY_VERIFY(!c.copy()->copiedIp());
        QVERIFY(f.toasts.isEmpty()); // callers toast, not copyIp
    }

    // A refused clipboard write must leave no copy mark and raise no toast, for both the address
    // copy and config generation.
    void failedClipboardWriteStops()
    {
        Fixture f;
        f.clipboard.failWrites = true;
        AppController &c = f.make();
        QCoro::waitFor(c.copy()->copyIpTask("1.1.1.1"));
        QVERIFY(!c.copy()->copiedIp());
        c.intake()->domainField()->setText("cdn.example");
        c.intake()->uuidField()->setText("id");
        scanFound(f, c, {"1.1.1.1"});
        QCoro::waitFor(c.copy()->generateAndCopyTask());
        QVERIFY(c.copy()->generatedText()); // set before the write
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
        // The fields are set after any parse, so in the remembered-parse row the earlier link must
        // win over a domain field that says otherwise.
        if (parsedEarlier)
            c.intake()->parseLink(link("U", "parsed.example", "P"));
        c.intake()->domainField()->setText(domain);
        c.intake()->uuidField()->setText("id");
        c.intake()->linkField()->setText(linkText);
        const ServerIntake::BaseConfig base = c.intake()->resolveBase();
        // Each row expects exactly one of a config and a message, chosen by which expected column
        // is non-empty.
        QCOMPARE(base.config.has_value(), !expectedDomain.isEmpty());
        QCOMPARE(base.message.has_value(), !message.isEmpty());
        if (base.config)
            QCOMPARE(base.config->domain, expectedDomain);
        else
            QCOMPARE(*base.message, message);
    }

    // With no link parsed, generation builds from the domain, UUID and path fields; the expected
    // links are made from the same three values.
    void generateFromFieldsAfterRestart()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->domainField()->setText("cdn.example");
        c.intake()->uuidField()->setText("id");
        c.intake()->pathField()->setText("ws");
        scanFound(f, c, {"1.1.1.1", "2.2.2.2"});
        QCoro::waitFor(c.copy()->generateAndCopyTask());
        VlessConfig expected;
        expected.uuid = "id";
        expected.domain = "cdn.example";
        expected.path = "ws";
        const QStringList lines = c.copy()->generatedText().value_or("").split(u'\n');
        QCOMPARE(lines.size(), 5); // top mode repeats addresses, all named alike
        // With two results, the first three lines show the cycle: fastest, second, fastest again.
        QCOMPARE(lines[0], withAddress(expected, "1.1.1.1"));
        QCOMPARE(lines[2], withAddress(expected, "1.1.1.1"));
        QCOMPARE(lines[1], withAddress(expected, "2.2.2.2"));
        QCOMPARE(f.clipboard.content, c.copy()->generatedText());
        QCOMPARE(f.toasts.last(), QStringLiteral("5 configs copied"));

        // Without a domain there is nothing to build from.
        Fixture g;
        AppController &d = g.make();
        d.intake()->uuidField()->setText("id");
        d.intake()->domainField()->setText("x");
        scanFound(g, d, {"1.1.1.1"}, "x");
        // Clearing the domain after the scan leaves results in place but no config to build them
        // with.
        d.intake()->domainField()->setText("");
        QCoro::waitFor(d.copy()->generateAndCopyTask());
        QCOMPARE(g.toasts.last(), QStringLiteral("No config loaded — paste a VLESS link first."));
        QVERIFY(!d.copy()->generatedText());
    }

    // Generating before any scan gives its own message; after setCount(1), a single result yields
    // one line, and the toast keeps its plural wording.
    void generateWithOneRowSaysConfigs()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->domainField()->setText("cdn.example");
        c.intake()->uuidField()->setText("id");
        QCoro::waitFor(c.copy()->generateAndCopyTask());
        QCOMPARE(f.toasts.last(), QStringLiteral("No clean IPs to generate configs from"));
        c.builder()->setCount(1);
        scanFound(f, c, {"1.1.1.1"});
        QCoro::waitFor(c.copy()->generateAndCopyTask());
        QCOMPARE(f.toasts.last(), QStringLiteral("1 configs copied"));
    }

    // Three links, each scanned under its own domain's script; b.example has no script and finds
    // nothing, so only the first and third configs produce lines.
    void generateWithSeveralLinks()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"1.1.1.1", true, 50, 1}};
        f.scan.scripts["c.example"] = {{"3.3.3.3", true, 70, 1}};
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "A") + "\n" + link("U", "b.example", "B") + "\n" + link("V", "c.example", "C"));
        QCoro::waitFor(c.session()->toggleScanTask());
        QCoro::waitFor(c.copy()->generateAndCopyTask());
        const QStringList lines = c.copy()->generatedText().value_or("").split(u'\n');
        // Each line pairs a config with the address found for its own domain, in config order.
        QCOMPARE(lines, (QStringList{withAddress(c.intake()->configs()[0], "1.1.1.1"), withAddress(c.intake()->configs()[2], "3.3.3.3")}));
        QCOMPARE(f.toasts.last(), QStringLiteral("2 configs copied"));
    }

    // Row indexes count from zero in the ranked list, but the toast numbers them from one, so
    // index 1 reads Config #2.
    void copyRowMarkMoves()
    {
        Fixture f;
        f.timings.copiedRowHold = 200ms;
        AppController &c = f.make();
        c.intake()->domainField()->setText("cdn.example");
        c.intake()->uuidField()->setText("id");
        scanFound(f, c, {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4"});
        QSignalSpy changed(c.builder(), &ConfigBuilder::changed);
        // Indexes off either end are ignored and emit no builder change.
        for (int index : {-1, 5})
            QCoro::waitFor(c.copy()->copyRowConfigTask(index));
        QCOMPARE(changed.size(), 0);
        QCoro::waitFor(c.copy()->copyRowConfigTask(1));
        QCOMPARE(c.copy()->copiedRow().value_or(-1), 1);
        QCOMPARE(f.toasts.last(), QStringLiteral("Copied: Config #2"));
        // As with addresses: the mark moves at once and its hold restarts.
        std::optional<int> movedTo, heldAt;
        QVERIFY(runSpaced(120ms, {[&] {
                                      c.copy()->copyRowConfig(3);
                                      movedTo = c.copy()->copiedRow();
                                  },
                                  [&] { heldAt = c.copy()->copiedRow(); }}));
        QCOMPARE(movedTo.value_or(-1), 3);
        QCOMPARE(heldAt.value_or(-1), 3);
        QVERIFY(f.clipboard.content->contains("@4.4.4.4:"));
        QTRY_VERIFY(!c.copy()->copiedRow());
    }
};

QTEST_GUILESS_MAIN(TestControllerCopy)
#include "test_controller_copy.moc"
