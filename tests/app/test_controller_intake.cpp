// Start-up state, preference loading, derived values and link intake.

#include "controller_fixture.h"


#include <QFile>
#include <QUrl>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

class TestControllerIntake : public QObject
{
    Q_OBJECT

    void writePrefs(Fixture &f, const QByteArray &json)
    {
        QFile file(f.prefsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

private slots:
    // With no prefs file the controller starts from defaults: no domain, subnet "69.46.46.", port
    // 443, five builder rows in Top mode and the config card open. The last check proves that
    // loading the defaults does not create the prefs file.
    void freshStart()
    {
        Fixture f;
        AppController &c = f.make();
        QCOMPARE(c.intake()->domainField()->text(), QString());
        QCOMPARE(c.intake()->subnetField()->text(), QStringLiteral("69.46.46."));
        QCOMPARE(c.intake()->port(), 443);
        QCOMPARE(c.appearance()->fx(), FxFlags{});
        QVERIFY(!c.appearance()->halfRes());
        QCOMPARE(c.appearance()->fpsLimit(), 0);
        QCOMPARE(c.builder()->genCount(), 5);
        QCOMPARE(c.builder()->mode(), BuildMode::Top);
        QVERIFY(c.intake()->configOpen());
        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Idle);
        QCOMPARE(c.session()->statusLine(), QStringLiteral("Ready — paste a VLESS config to begin."));
        QCOMPARE(c.intake()->configSummary(), QStringLiteral("No config loaded"));
        QCOMPARE(c.builder()->rows().size(), 5);
        QVERIFY(!QFile::exists(f.prefsPath())); // reading writes nothing
    }

    // Each bad value falls back to its own default, and the rest of the file is still read. For
    // example, port 0 becomes 443, fps 120 becomes 0, gen_count 0 becomes 5, mode "fast" becomes
    // "top", and an empty subnet becomes "69.46.46.".
    void loadingValidates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("subnet");
        QTest::newRow("out of range values")
            << QByteArray(R"({"port":0,"fps_limit":120,"gen_count":0,"gen_mode":"fast","subnet":""})") << 443 << 0
            << 5 << "top" << "69.46.46.";
        // Numbers written as strings are rejected, and so are floats even when they are whole,
        // like 3.0 or 8443.0. Only JSON integers are taken.
        QTest::newRow("port as text or float") << QByteArray(R"({"port":"8443","fps_limit":"60","gen_count":3.0})")
                                               << 443 << 0 << 5 << "top" << "69.46.46.";
        // fps_limit 45 falls back to 0 even though it is an integer, while 30 in the next row is
        // kept.
        QTest::newRow("port float") << QByteArray(R"({"port":8443.0,"fps_limit":45})") << 443 << 0 << 5 << "top"
                                    << "69.46.46.";
        QTest::newRow("valid values") << QByteArray(R"({"port":8443,"fps_limit":30,"gen_count":20,"gen_mode":"custom","subnet":"104.16.1."})")
                                      << 8443 << 30 << 20 << "custom" << "104.16.1.";
        // A top level that is not an object gives every default.
        QTest::newRow("not an object") << QByteArray("[1,2,3]") << 443 << 0 << 5 << "top" << "69.46.46.";
    }
    // QTEST compares each value against the column of the same name in the current data row.
    void loadingValidates()
    {
        QFETCH(QByteArray, json);
        Fixture f;
        writePrefs(f, json);
        AppController &c = f.make();
        QTEST(c.intake()->port(), "port");
        QTEST(c.appearance()->fpsLimit(), "fps");
        QTEST(c.builder()->genCount(), "count");
        // The mode is compared through its string key, which is why the data rows hold "top" and
        // "custom" rather than enum values.
        QTEST(buildModeKey(c.builder()->mode()), "mode");
        QTEST(c.intake()->subnetField()->text(), "subnet");
    }

    // A saved domain and uuid make the card start collapsed, and the summary joins the domain with
    // the subnet shown as "x". A subnet of only whitespace drops that part. An empty domain gives
    // "No config loaded" even though the uuid is still set.
    void savedServerCollapsesCardAndSummarises()
    {
        Fixture f;
        writePrefs(f, R"({"domain":"cdn.example","uuid":"id","fx_rich_shadows":false,"fx_lite_rows":false})");
        AppController &c = f.make();
        QVERIFY(!c.intake()->configOpen());
        QCOMPARE(c.intake()->configSummary(), QStringLiteral("cdn.example  ·  69.46.46.x"));
        QVERIFY(!c.appearance()->richShadows());
        QVERIFY(!c.appearance()->liteRows());
        c.intake()->subnetField()->setText(" ");
        QCOMPARE(c.intake()->configSummary(), QStringLiteral("cdn.example"));
        c.intake()->domainField()->setText("");
        QCOMPARE(c.intake()->configSummary(), QStringLiteral("No config loaded"));
        c.intake()->toggleConfigOpen();
        QVERIFY(c.intake()->configOpen());
    }

    void parseOneLink()
    {
        Fixture f;
        AppController &c = f.make();
        QSignalSpy changed(c.intake(), &ServerIntake::changed);
        // The spaces and newline around the link are trimmed, and the path and the "#" name are
        // percent-decoded. The domain field takes sni=cdn.example, not the host h.example.
        c.intake()->parseLink("  vless://U@h.example:8443?path=%2Fws&sni=cdn.example#My%20Server \n");
        QCOMPARE(c.intake()->parseHint(), QStringLiteral("Parsed VLESS: My Server"));
        QVERIFY(c.intake()->parseHintOk());
        QCOMPARE(c.intake()->domainField()->text(), QStringLiteral("cdn.example"));
        QCOMPARE(c.intake()->uuidField()->text(), QStringLiteral("U"));
        QCOMPARE(c.intake()->pathField()->text(), QStringLiteral("/ws"));
        QCOMPARE(c.intake()->port(), 8443);
        QCOMPARE(c.intake()->configs().size(), 1);
        QVERIFY(!changed.isEmpty());
        // Exactly the six parse keys, in order, on a fresh start.
        QCOMPARE(QByteArray::fromStdString(f.prefs().dump()),
                 QByteArray(R"({"domain":"cdn.example","uuid":"U","path":"/ws","subnet":"69.46.46.","port":8443,"name":"My Server"})"));
    }

    void longNameIsCappedInPrefsButLinkKeepsIt()
    {
        Fixture f;
        AppController &c = f.make();
        // 300 characters, the 256th the first half of a surrogate pair.
        const QString name = QString(255, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(43, u'b');
        // The name travels percent-encoded in the link's fragment, so parsing must decode all 300
        // characters back.
        c.intake()->parseLink("vless://U@h.example:443?path=%2F#" + QString::fromLatin1(QUrl::toPercentEncoding(name)));
        QCOMPARE(c.intake()->configs().value(0).name, name);
        const auto stored = QString::fromStdString(f.prefs().at("name").get<std::string>());
        // Prefs keep only the 255 a's: the emoji is dropped whole rather than having its surrogate
        // pair split. The config itself keeps the full name.
        QCOMPARE(stored, QString(255, u'a'));
    }

    void parseHints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("leaders");
        QTest::newRow("first of several candidates")
            << "vless://bad\nvless://U@a.example#One\nvless://broken" << "Parsed VLESS: One  ·  used the first of 3 links" << 1;
        QTest::newRow("same server") << link("U", "a.example", "One") + "\n" + link("U", "a.example", "Two") + "\n"
                                            + link("U", "a.example", "Three")
                                     << "Parsed VLESS: One  ·  3 configs · same server" << 1;
        // U@a, V@a, U@a and U@b form three groups: the uuid and the host split groups. Four
        // configs give three group leaders.
        QTest::newRow("two servers") << link("U", "a.example", "One") + " " + link("V", "a.example", "Two") + " "
                                            + link("U", "a.example", "Three") + " " + link("U", "b.example", "Four")
                                     << "Parsed VLESS: One  ·  4 configs · 3 servers" << 3;
        // The name and an added &security=none do not split a group.
        QTest::newRow("name and security do not split groups")
            << link("U", "a.example", "One") + "\n" + link("U", "a.example", "Two", "&security=none")
            << "Parsed VLESS: One  ·  2 configs · same server" << 1;
    }
    void parseHints()
    {
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(int, leaders);
        Fixture f;
        AppController &c = f.make();
        c.intake()->parseLink(text);
        QCOMPARE(c.intake()->parseHint(), hint);
        QCOMPARE(c.intake()->groupLeaders().size(), leaders);
    }

    // A failed parse changes only the hint. The domain field, the config list and the current
    // config loaded earlier all stay.
    void failedParseKeepsWhatWasLoaded()
    {
        Fixture f;
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One"));
        c.intake()->parseLink("no link at all");
        QCOMPARE(c.intake()->parseHint(), QStringLiteral("No valid vless:// link found."));
        QVERIFY(!c.intake()->parseHintOk());
        QCOMPARE(c.intake()->domainField()->text(), QStringLiteral("a.example"));
        QCOMPARE(c.intake()->configs().size(), 1);
        QVERIFY(c.intake()->config());
    }

    // The scan script is keyed by domain, so a.example scans to one result. Reparsing one link to
    // the same server keeps that result, while a paste giving two configs clears the results list.
    void severalLinksEmptyResultsSingleKeepsThem()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"69.46.46.1", true, 80}};
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One"));
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(c.session()->results().size(), 1);
        c.intake()->parseLink(link("U", "a.example", "Again"));
        QCOMPARE(c.session()->results().size(), 1); // one link: results stay on screen
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("U", "b.example", "Two"));
        QVERIFY(c.session()->results().isEmpty());
    }

    // A domain that is equal after trimming keeps both links. Any other domain drops the links and
    // the per-group results but leaves the visible list. Typing the old domain back does not bring
    // the links back.
    void domainEditDropsLinks()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"69.46.46.1", true, 80}};
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "One") + "\n" + link("U", "a.example", "Two"));
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(c.session()->groupResults().size(), 1);
        c.intake()->domainField()->setText(" a.example "); // same after trimming: kept
        QCOMPARE(c.intake()->configs().size(), 2);
        c.intake()->domainField()->setText("other.example");
        QVERIFY(c.intake()->configs().isEmpty());
        QVERIFY(c.session()->groupResults().isEmpty());
        QCOMPARE(c.session()->results().size(), 1); // the list on screen stays
        c.intake()->domainField()->setText("a.example");
        QVERIFY(c.intake()->configs().isEmpty()); // not restored
    }

    void typedLinkParsesOnceAfterPause()
    {
        Fixture f;
        f.timings.linkDebounce = 100ms;
        AppController &c = f.make();
        QSignalSpy toasts(&c, &AppController::toast);
        const QString text = link("U", "a.example", "Typed");
        // Each edit 40 ms after the last: the pending parse of the text before
        // (a half-typed link, which would fail) is due only later, so each
        // edit replaces it.
        QList<std::function<void()>> edits;
        // The prefixes are of length 6, 15, 24 and so on, each shorter than the full link, so any
        // of them parsed would fail.
        for (int i = 6; i < text.size(); i += 9)
            edits.append([&, i] { c.intake()->linkField()->userEdit(text.left(i)); });
        bool waitingAfterLast = false;
        edits.append([&] {
            c.intake()->linkField()->userEdit(text);
            // This is checked right after the final edit: a parse is pending, there is no hint and
            // no toast yet. This shows that the parse waits for the pause rather than running on
            // the edit.
            waitingAfterLast = c.intake()->parsePending() && !c.intake()->parseHintValue() && toasts.isEmpty();
        });
        QVERIFY(runSpaced(40ms, edits));
        QVERIFY(waitingAfterLast);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(c.intake()->parseHint(), QStringLiteral("Parsed VLESS: Typed"));
        QCOMPARE(toasts.size(), 1); // parsed once, with nothing left pending
        QVERIFY(!c.intake()->parsePending());
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Config parsed"));
    }

    // A user edit that is not a link cancels the parse scheduled by the edit before it. Text set
    // from code schedules nothing.
    void nonLinkEditCancelsPendingParse()
    {
        Fixture f;
        f.timings.linkDebounce = 50ms;
        AppController &c = f.make();
        c.intake()->linkField()->userEdit(link("U", "a.example", "One"));
        QVERIFY(c.intake()->parsePending());
        c.intake()->linkField()->userEdit("hello");
        QVERIFY(!c.intake()->parsePending());
        // Text set from code is no edit either.
        c.intake()->linkField()->setText(link("U", "a.example", "One"));
        QVERIFY(!c.intake()->parsePending());
        // Twice the pause later, still nothing was parsed.
        QVERIFY(runSpaced(100ms, {[] {}}));
        QVERIFY(!c.intake()->parseHintValue());
    }

    // Only a clipboard whose trimmed text is a link gets parsed. Text with a link further in is
    // put in the field as it stands and reported as having no link. A blank clipboard or one with
    // no text leaves the field empty.
    void paste_data()
    {
        QTest::addColumn<QVariant>("clipboard"); // null: no text
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("ok");
        QTest::newRow("link") << QVariant(" " + link("U", "a.example", "P") + "\n") << link("U", "a.example", "P")
                              << "Parsed VLESS: P" << true;
        QTest::newRow("text with a link later") << QVariant("see " + link("U", "a.example", "P"))
                                                << "see " + link("U", "a.example", "P")
                                                << "Clipboard does not contain a vless:// link." << false;
        QTest::newRow("blank") << QVariant("  \n") << "" << "Clipboard is empty or unreadable — paste the link in the field below."
                               << false;
        QTest::newRow("no text") << QVariant() << "" << "Clipboard is empty or unreadable — paste the link in the field below."
                                 << false;
    }
    void paste()
    {
        QFETCH(QVariant, clipboard);
        Fixture f;
        // The clipboard content is set only for non-null rows, so the "no text" row leaves the
        // fake clipboard with no text at all.
        if (!clipboard.isNull())
            f.clipboard.content = clipboard.toString();
        AppController &c = f.make();
        QCoro::waitFor(c.intake()->pasteFromClipboardTask());
        QTEST(c.intake()->linkField()->text(), "field");
        QTEST(c.intake()->parseHint(), "hint");
        QTEST(c.intake()->parseHintOk(), "ok");
    }

    // Indices 0 (already selected), -1 and 3 (past the three groups) emit no stateChanged. Group 1
    // (b.example) has no scripted results, so its list is empty while hasAnyResults stays true
    // through the other groups. Group 2 shows c.example's 69.46.46.3. That makes two signals, one
    // for each real change.
    void selectGroup()
    {
        Fixture f;
        f.scan.scripts["a.example"] = {{"69.46.46.1", true, 80}};
        f.scan.scripts["c.example"] = {{"69.46.46.3", true, 90}};
        AppController &c = f.make();
        c.intake()->parseLink(link("U", "a.example", "A") + "\n" + link("U", "b.example", "B") + "\n" + link("U", "c.example", "C"));
        QCoro::waitFor(c.session()->toggleScanTask());
        QCOMPARE(c.session()->selectedGroup(), 0);
        QSignalSpy changed(c.session(), &ScanSession::stateChanged);
        for (int index : {0, -1, 3})
            c.session()->selectGroup(index);
        QCOMPARE(changed.size(), 0);
        c.session()->selectGroup(1);
        QCOMPARE(c.session()->selectedGroup(), 1);
        QVERIFY(c.session()->results().isEmpty());
        QVERIFY(!c.session()->hasResults());
        QVERIFY(c.session()->hasAnyResults());
        c.session()->selectGroup(2);
        QCOMPARE(c.session()->results().first().ip, QStringLiteral("69.46.46.3"));
        QCOMPARE(changed.size(), 2);
    }
};

// The main function runs the slots under a QCoreApplication, which gives the event loop the
// debounce and the scans need without any GUI.
QTEST_GUILESS_MAIN(TestControllerIntake)
#include "test_controller_intake.moc"
