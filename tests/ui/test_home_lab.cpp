// End to end as a user would: the real window, the real engine and the
// loopback lab. Server fields come from a preferences file, Ctrl+Enter scans
// the lab's /24, Ctrl+Shift+C copies links with its fastest clean addresses;
// then the builder sheet: a hand pick through the IP picker, a re-test of the
// rows against the lab, a row copied and the configs generated. A scan that
// finds nothing says why in the results card.

#include "app/controller.h"
#include "app/system_clipboard.h"
#include "engine/vless_parser.h"
#include "ui/ui_setup.h"

#include "dropped_range.h"
#include "lab_window.h"
#include "window_screenshot.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked Mosswick.Ui QML plugin so its types are registered before any
// window loads.
Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::lab;
using mosswick::testing::keepScreenshot;

namespace {

// Looks up a child by objectName. The warning names what was missing, since a null here otherwise
// shows up only as a failed check later on.
template<typename T = QQuickItem>
T *named(QObject *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no object named %s", name);
    return found;
}

// A pointer tap at `fraction` of the item's width, halfway down.
void tap(QQuickWindow *window, QQuickItem *item, double fraction = 0.5)
{
    // QVERIFY in this void helper returns from tap alone, not from the calling test.
    QVERIFY(item);
    // Waits rather than only checking, so an item that is still appearing gets time to become
    // visible and enabled.
    QTRY_VERIFY(item->isVisible() && item->isEnabled());
    // A fraction of 0.5 hits the centre; other fractions pick a spot along the width.
    const QPointF at = item->mapToScene(QPointF(item->width() * fraction, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
}

// Calls a QML view method such as itemAt or itemAtIndex by name. item stays null when the call
// fails or no delegate exists at index.
QQuickItem *itemOf(QObject *view, const char *method, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view, method, Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// The program's window over the real engine, its server read from `prefsPath`.
struct LabWindow {
    // Members are built in declaration order: probes and clipboard come before the controller that
    // takes them, and the engine before loadScannerApp uses it. window is null if loading failed,
    // which each test checks.
    explicit LabWindow(const QString &prefsPath)
        : controller(probes, PrefsStore(prefsPath), clipboard)
        , window(loadScannerApp(engine, controller))
    {
    }
    RealProbeEngine probes;
    SystemClipboard clipboard;
    AppController controller;
    QQmlApplicationEngine engine;
    QQuickWindow *window;
};

} // namespace

class TestHomeLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<RealLab> m_lab;
    // Its CA is never passed to makeTrustedLab, so probes reject the certificates of the lab built
    // on it.
    LabCa m_strangerCa; // never trusted
    std::unique_ptr<RealLab> m_untrustedLab;
    // Three addresses of the lab's /24; the other 251 of its 254 have nothing listening.
    const QStringList m_served = {"127.0.0.21", "127.0.0.140", "127.0.0.200"};

private slots:
    void initTestCase()
    {
        setUpUi();
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        m_lab = makeTrustedLab(m_ca, m_served);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
        QVERIFY2(m_strangerCa.ok(), qPrintable(m_strangerCa.error()));
        RealLabSetup untrusted;
        // A second lab on three other addresses, used for the certificate failure.
        for (const char *ip : {"127.0.0.60", "127.0.0.61", "127.0.0.62"})
            untrusted.addresses << QHostAddress(QString::fromLatin1(ip));
        m_untrustedLab = std::make_unique<RealLab>(m_strangerCa, untrusted);
        QVERIFY2(m_untrustedLab->start(), qPrintable(m_untrustedLab->error()));
    }

    void nothingCleanSaysWhy_data()
    {
        QTest::addColumn<bool>("untrusted");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("line");
        // Three failures, one for each address of the untrusted lab; its path is left as the prefs
        // wrote it.
        QTest::newRow("certificate not trusted") << true << QString() << "The server's certificate is not trusted"
                                                 << "3 certificate not trusted";
        // The trusted lab with a path it does not serve, so each of its three addresses refuses
        // the upgrade with 404.
        QTest::newRow("wrong path") << false << "/not-the-path"
                                    << "The WebSocket upgrade was refused (HTTP/1.1 404 Not Found)"
                                    << "3 upgrade refused: HTTP/1.1 404 Not Found";
    }

    void nothingCleanSaysWhy()
    {
        QFETCH(bool, untrusted);
        QFETCH(QString, path);
        QFETCH(QString, headline);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString prefsPath = dir.filePath(QStringLiteral("quorvel_scanner_prefs.json"));
        // The prefs the window will read; a non-empty path from the row is merged over the lab's
        // own afterwards.
        writeLabServerPrefs(untrusted ? *m_untrustedLab : *m_lab, prefsPath);
        if (!path.isEmpty())
            PrefsStore(prefsPath).merge({{"path", path.toStdString()}});

        LabWindow lab(prefsPath);
        AppController &controller = lab.controller;
        QQuickWindow *window = lab.window;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *title = named<QQuickItem>(window, "emptyTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("No clean IPs yet"));

        // Starts a scan of the whole /24 through real connects, hence the 60 s limit on the wait.
        controller.session()->toggleScan();
        QTRY_COMPARE_WITH_TIMEOUT(controller.session()->status(), ScanSession::ScanStatus::Done, 60000);
        QVERIFY(controller.session()->results().isEmpty());
        // The reason goes under the card's own words, which stay.
        QTRY_COMPARE(named<QQuickItem>(window, "failureHeadline")->property("text").toString(), headline);
        // The empty-state title stays unchanged alongside the failure reasons.
        QCOMPARE(title->property("text").toString(), QStringLiteral("No clean IPs yet"));
        QVERIFY(named<QQuickItem>(window, "emptyText")->property("text").toString().startsWith(QStringLiteral("Start a scan.")));
        QVERIFY(named<QQuickItem>(window, "failureReasons")->isVisible());
        auto *lines = named<QQuickItem>(window, "failureLines");
        QVERIFY(lines);
        QStringList shown;
        // Collects each reason line's text from the repeater's delegates.
        for (int i = 0; i < lines->property("count").toInt(); ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(lines, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            shown << item->property("text").toString();
        }
        QVERIFY2(shown.contains(line), qPrintable(shown.join(u'|')));
        // 254 addresses minus the 3 served leave 251 with nothing listening, reported as refused
        // connections.
        QVERIFY2(shown.contains(QStringLiteral("251 connection refused")), qPrintable(shown.join(u'|')));
        // Scrolls the view down so that the reasons fall inside the screenshot.
        named<QQuickItem>(window, "scroller")->setProperty("contentY", 420);
        keepScreenshot(window, untrusted ? "lab_reasons_untrusted" : "lab_reasons_path");
    }

    // A /24 that drops every SYN, as a censor does: the window's scan ends
    // once the sweep has given up on each address (seconds, not the two
    // minutes twelve probes waiting out their connects took), and the card
    // says nobody answered.
    void droppedRangeSaysNobodyAnswered()
    {
        const DroppedRange dropped(QStringLiteral("127.0.1.0/24"));
        if (!dropped.ok())
            QSKIP(qPrintable(dropped.error()));
        QTemporaryDir dir;
        const QString prefsPath = dir.filePath(QStringLiteral("quorvel_scanner_prefs.json"));
        writeLabServerPrefs(*m_lab, prefsPath);
        // Points the window's subnet at the dropped range instead of the lab's.
        PrefsStore(prefsPath).merge({{"subnet", "127.0.1."}});

        LabWindow lab(prefsPath);
        AppController &controller = lab.controller;
        QQuickWindow *window = lab.window;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Times the scan; the figure is only logged, and the 60 s timeout is the only limit
        // enforced.
        QElapsedTimer wall;
        wall.start();
        controller.session()->toggleScan();
        QTRY_COMPARE_WITH_TIMEOUT(controller.session()->status(), ScanSession::ScanStatus::Done, 60000);
        qInfo("dropped /24 scanned in the window in %.1f s", double(wall.elapsed()) / 1000);
        // All of .1 to .254 count as scanned even though none answered.
        QCOMPARE(controller.session()->scanned(), 254);
        QVERIFY(controller.session()->results().isEmpty());
        auto *headline = named<QQuickItem>(window, "failureHeadline");
        QVERIFY(headline);
        QTRY_COMPARE(headline->property("text").toString(), QStringLiteral("The addresses did not answer"));
        auto *lines = named<QQuickItem>(window, "failureLines");
        QVERIFY(lines);
        QQuickItem *first = nullptr;
        // A single line, since all 254 addresses failed the same way.
        QTRY_VERIFY(lines->property("count").toInt() == 1);
        QMetaObject::invokeMethod(lines, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
        QVERIFY(first);
        QCOMPARE(first->property("text").toString(), QStringLiteral("254 no answer"));
        keepScreenshot(window, "lab_reasons_dropped");
    }

    void scanAndCopyFromTheKeyboard()
    {
        QTemporaryDir dir;
        const QString prefsPath = dir.filePath(QStringLiteral("quorvel_scanner_prefs.json"));
        writeLabServerPrefs(*m_lab, prefsPath);
        const RealLabSetup &s = m_lab->setup();

        // Cleared so the clipboard check below cannot pass on text left by an earlier run.
        QGuiApplication::clipboard()->clear();
        LabWindow lab(prefsPath);
        AppController &controller = lab.controller;
        QQuickWindow *window = lab.window;
        QVERIFY(window);
        // Active, not just exposed, so the keyboard shortcut reaches the window.
        QVERIFY(QTest::qWaitForWindowActive(window));

        // No click first: the shortcut works as soon as the window shows.
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        // Checked at once, without waiting: the shortcut has already started the scan when
        // keyClick returns.
        QCOMPARE(controller.session()->status(), ScanSession::ScanStatus::Scanning);
        QTRY_COMPARE_WITH_TIMEOUT(controller.session()->status(), ScanSession::ScanStatus::Done, 60000);
        QCOMPARE(controller.session()->scanned(), 254);

        QStringList found;
        for (const ScanResult &r : controller.session()->results())
            found.append(r.ip);
        // Results come fastest first, so both lists are sorted and compared as sets of addresses.
        QStringList sortedFound = found;
        QStringList served = m_served;
        std::sort(sortedFound.begin(), sortedFound.end());
        std::sort(served.begin(), served.end());
        QCOMPARE(sortedFound, served);

        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // The server as the fields give it (resolving the fields is tested with the controller).
        const VlessConfig config = *controller.intake()->resolveBase().config;
        QCOMPARE(config.domain, s.domain);
        QCOMPARE(config.port, int(m_lab->port()));
        QStringList expected;
        // The five links cycle over the found addresses; with three found, the indices are 0, 1,
        // 2, 0, 1.
        for (int i = 0; i < 5; ++i) // five configs over the clean addresses, fastest first
            expected.append(buildConfigLink(config, found.at(i % found.size())));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), expected.join(u'\n'));

        keepScreenshot(window, "lab_done");

        // The builder: two configs, the second picked by hand in mode "custom".
        for (int i = 0; i < 3; ++i)
            controller.builder()->setCount(controller.builder()->genCount() - 1);
        QCOMPARE(controller.builder()->genCount(), 2);
        tap(window, named(window, "buildConfigs"));
        auto *sheet = named<QObject>(window, "workbenchSheet");
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        tap(window, named(sheet, "modeSelector"), 5.0 / 6); // "Custom"
        QCOMPARE(controller.builder()->mode(), BuildMode::Custom);

        auto *rows = named<QObject>(sheet, "previewRows");
        // Row 1's delegate may not exist yet, so the test waits for it before tapping into it.
        QTRY_VERIFY(itemOf(rows, "itemAt", 1));
        tap(window, named(itemOf(rows, "itemAt", 1), "pickField"));
        QObject *picker = nullptr;
        // The sheet exposes its open picker as a property; it must be set and opened before its
        // choices are read.
        QTRY_VERIFY((picker = sheet->property("picker").value<QObject *>()) && picker->property("opened").toBool());
        auto *choices = named<QObject>(picker, "choices");
        // The picker offers every found address.
        QTRY_COMPARE(choices->property("count").toInt(), found.size());
        // Picks the third choice; the next checks show it is found.at(2) and that row 1 is marked
        // overridden.
        tap(window, itemOf(choices, "itemAtIndex", 2));
        // The sheet clears its picker property once the choice closes it.
        QTRY_VERIFY(!sheet->property("picker").value<QObject *>());
        QCOMPARE(controller.builder()->rows().at(1).ip.value_or(QString()), found.at(2));
        QVERIFY(controller.builder()->rows().at(1).overridden);

        // A re-test of both rows through the lab's real tunnels.
        tap(window, named(sheet, "testThese"));
        // Both rows are probed through the lab's tunnels, and testing() turning false marks the
        // end.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.builder()->testing(), 30000);
        for (const ConfigRow &row : controller.builder()->rows())
            QCOMPARE(controller.builder()->chipForRow(row).kind, ChipKind::Latency);
        keepScreenshot(window, "lab_workbench");

        // Copies only row 1, the hand-picked address.
        tap(window, named(itemOf(rows, "itemAt", 1), "rowCopy"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), buildConfigLink(config, found.at(2)));
        tap(window, named(sheet, "generateAndCopy"));
        // Generates both rows: row 0 takes the fastest address and row 1 keeps the hand pick,
        // found.at(2).
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     buildConfigLink(config, found.at(0)) + u'\n' + buildConfigLink(config, found.at(2)));
    }
};

QTEST_MAIN(TestHomeLab)
#include "test_home_lab.moc"
