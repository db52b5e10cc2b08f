// End to end as a user would: the real window and engine in the loopback lab.
// A block typed into the Subnet field and started with Ctrl+Enter is
// discovered, its clean /24s listed; the list is saved as CSV and read back;
// a second window over the same files shows the run in the history page.

#include "app/controller.h"
#include "app/system_clipboard.h"
#include "history/history_writer.h"
#include "ui/ui_setup.h"

#include "discovery_lab.h"
#include "lab_window.h"
#include "window_screenshot.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <limits>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::lab;
using mosswick::testing::keepScreenshot;

namespace {

QQuickItem *named(QQuickWindow *window, const char *name)
{
    return window->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// The program's window over the real engine, its server and history read
// from files a user's earlier session left.
struct RememberingWindow {
    // Members are built in declaration order, so the probe engine and clipboard exist before the
    // controller that takes them. The history is attached to the session and the run list before
    // loadScannerApp builds the window over the controller.
    RememberingWindow(const QString &prefsPath, const QString &historyPath)
        : controller(probes, PrefsStore(prefsPath), clipboard)
        , history(historyPath)
    {
        controller.session()->setHistory(&history);
        controller.runHistory()->setHistory(&history);
        window = loadScannerApp(engine, controller);
    }
    // Destroyed in reverse order: the engine and its window go before the history writer and the
    // controller.
    RealProbeEngine probes;
    SystemClipboard clipboard;
    AppController controller;
    history::HistoryWriter history;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
};

} // namespace

class TestWindowDiscoveryLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    const QStringList m_clean = {"127.16.0", "127.16.131", "127.17.255"}; // first, middle and last of the /15
    std::unique_ptr<DiscoveryLab> m_lab;

private slots:
    // The CA must be valid before its roots are trusted, and the roots are trusted before the lab
    // starts serving.
    void initTestCase()
    {
        setUpUi();
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        m_lab = std::make_unique<DiscoveryLab>(m_ca, m_clean, 1);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void blockTypedDiscoveredSavedAndRemembered()
    {
        // Prefs, history and CSV all live in this directory, which is removed when the test
        // returns.
        QTemporaryDir dir;
        const QString prefsPath = dir.filePath(QStringLiteral("prefs.json"));
        const QString historyPath = dir.filePath(QStringLiteral("history.sqlite"));
        // Written before either window exists, so both windows load the lab's server from the same
        // prefs file.
        writeLabServerPrefs(m_lab->lab(), prefsPath);
        const QString csvPath = dir.filePath(QStringLiteral("clean.csv"));
        {
            // Scoped so this window, its controller and its history writer are destroyed before
            // the CSV is read and the second window opens the same files.
            RememberingWindow first(prefsPath, historyPath);
            QQuickWindow *window = first.window;
            QVERIFY(window);
            window->resize(1366, 768);
            QVERIFY(QTest::qWaitForWindowExposed(window));

            QQuickItem *subnet = named(window, "subnetField");
            QVERIFY(subnet);
            subnet->forceActiveFocus();
            QTRY_VERIFY(subnet->hasActiveFocus());
            // Ctrl+A selects any text already in the field, so the typed block replaces it rather
            // than being appended.
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (const char key : QByteArrayLiteral("127.16.0.0/15"))
                QTest::keyClick(window, key);
            QTRY_COMPARE(first.controller.intake()->subnetField()->text(), QStringLiteral("127.16.0.0/15"));
            // Three speed measurements: the by-speed check below expects exactly the first three
            // rows to carry a speed.
            first.controller.tuning()->setSpeedCount(3);
            QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
            // A whole /15 in the lab can take minutes, hence a 180 s timeout instead of the
            // default.
            QTRY_COMPARE_WITH_TIMEOUT(first.controller.session()->status(), ScanSession::ScanStatus::Done, 180000);

            QSet<QString> subnets;
            for (const ScanResult &r : first.controller.session()->results())
                subnets.insert(r.ip.section(u'.', 0, 2));
            QCOMPARE(subnets, QSet<QString>(m_clean.cbegin(), m_clean.cend()));
            // Each clean /24 yields its 254 host addresses, so 3 × 254 = 762 results.
            QCOMPARE(first.controller.session()->results().size(), 3 * 254);
            keepScreenshot(window, QStringLiteral("discovered_block"));

            // By speed: the downloads measured, fastest first, then the rest.
            QQuickItem *order = named(window, "orderSelector");
            QVERIFY(order);
            // Emits the selector's activated signal with the order index, as a user's choice
            // would.
            QMetaObject::invokeMethod(order, "activated", Q_ARG(int, int(ScanTuning::Order::Speed)));
            QCOMPARE(first.controller.tuning()->order(), ScanTuning::Order::Speed);
            const AddressMeasures &measures = first.controller.session()->measures();
            const QList<ScanResult> bySpeed = first.controller.session()->results();
            // Starting at infinity lets the first measured speed pass, and each later speed must
            // be no greater than the one before.
            double previous = std::numeric_limits<double>::infinity();
            for (qsizetype i = 0; i < bySpeed.size(); ++i) {
                const std::optional<double> speed = measures.value(bySpeed[i].ip).mbPerSecond;
                // Rows 0 to 2 must have a speed and every later row must have none.
                QVERIFY2(speed.has_value() == (i < 3), qPrintable(bySpeed[i].ip));
                if (speed) {
                    QVERIFY(*speed <= previous);
                    previous = *speed;
                }
            }
            keepScreenshot(window, QStringLiteral("discovered_block_by_speed"));

            QQuickItem *save = named(window, "saveResults");
            QVERIFY(save);
            QTRY_VERIFY(save->isEnabled());
            // Emits fileChosen directly, so no file dialog has to be driven.
            QMetaObject::invokeMethod(save, "fileChosen", Q_ARG(QUrl, QUrl::fromLocalFile(csvPath)));
            QTRY_VERIFY(QFile::exists(csvPath));
        }

        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece after the final newline, so only the header and the
        // data rows are counted.
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 3 * 254); // a header and each clean address once
        QSet<QString> saved;
        for (qsizetype i = 1; i < lines.size(); ++i)
            saved.insert(lines[i].section(u',', 0, 0).section(u'.', 0, 2));
        QCOMPARE(saved, QSet<QString>(m_clean.cbegin(), m_clean.cend()));

        RememberingWindow second(prefsPath, historyPath);
        QVERIFY(second.window);
        QVERIFY(QTest::qWaitForWindowExposed(second.window));
        QQuickItem *button = named(second.window, "historyButton");
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_VERIFY(named(second.window, "historyPage"));
        // A count of 1 means the first window's run was stored once in the shared history file and
        // is read back by a fresh writer.
        QTRY_COMPARE(named(second.window, "runList")->property("count").toInt(), 1);
        keepScreenshot(second.window, QStringLiteral("discovered_block_history"));
    }
};

QTEST_MAIN(TestWindowDiscoveryLab)
#include "test_window_discovery_lab.moc"
