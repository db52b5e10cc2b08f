// The real window and engine against the loopback lab under hostile use:
// Ctrl+Enter hammered, a megabyte pasted into the link field, a preset switched
// mid-scan, and fifty scans in one process without leaking descriptors or memory.

#include "app/controller.h"
#include "app/system_clipboard.h"
#include "ui/ui_setup.h"

#include "frame_wait.h"
#include "lab_window.h"
#include "resident_memory.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::lab;
using mosswick::testing::waitForFrames;
using mosswick::testing::residentKiB;
using Status = ScanSession::ScanStatus;

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace

class TestWindowReliability : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<RealLab> m_lab;
    QTemporaryDir m_dir;
    std::unique_ptr<RealProbeEngine> m_probes;
    std::unique_ptr<SystemClipboard> m_clipboard;
    std::unique_ptr<AppController> m_controller;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    bool scanToEnd()
    {
        m_controller->session()->toggleScan();
        return QTest::qWaitFor([&] { return m_controller->session()->status() == Status::Done; }, 60000);
    }

private slots:
    void initTestCase()
    {
        setUpUi();
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        m_lab = makeTrustedLab(m_ca, {QStringLiteral("127.0.0.30"), QStringLiteral("127.0.0.99")});
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));

        const QString prefsPath = m_dir.filePath(QStringLiteral("quorvel_scanner_prefs.json"));
        writeLabServerPrefs(*m_lab, prefsPath);
        m_probes = std::make_unique<RealProbeEngine>();
        m_clipboard = std::make_unique<SystemClipboard>();
        m_controller = std::make_unique<AppController>(*m_probes, PrefsStore(prefsPath), *m_clipboard);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadScannerApp(*m_engine, *m_controller);
        QVERIFY(m_window && QTest::qWaitForWindowActive(m_window));
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        m_controller.reset();
    }

    void hammeredShortcutEndsClean()
    {
        const int before = openDescriptors();
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(m_window, Qt::Key_Return, Qt::ControlModifier);
            if (i % 7 == 6) // bursts, and a drawn frame between them
                QVERIFY(waitForFrames(m_window, 1));
        }
        // Whatever state the last press left, the scan settles and nothing stays open.
        QVERIFY(QTest::qWaitFor([&] { return m_controller->session()->status() != Status::Scanning; }, 60000));
        QVERIFY(waitForFrames(m_window, 2)); // no late press starts another
        QVERIFY(QList<Status>({Status::Idle, Status::Stopped, Status::Done}).contains(m_controller->session()->status()));
        QTRY_VERIFY_WITH_TIMEOUT(openDescriptors() <= before, 5000);
    }

    // How smoothly the window draws meanwhile is a figure of bench_paste.
    void megabytePasteKeepsTheServer()
    {
        if (!m_controller->intake()->configOpen())
            m_controller->intake()->toggleConfigOpen();
        auto *field = m_window->findChild<QQuickItem *>(QStringLiteral("linkField"));
        QVERIFY(field);
        QTRY_VERIFY(field->isVisible() && field->height() > 0); // the card has unfolded
        // Starts like a link, so the parser gets all of it, but is none.
        QString junk = QStringLiteral("vless://");
        junk.reserve(1 << 20);
        while (junk.size() < (1 << 20))
            junk += QStringLiteral("no user part, just text\nand lines ");
        QGuiApplication::clipboard()->setText(junk);
        field->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_V, Qt::ControlModifier);
        // The parse, after the link debounce, answers with a hint.
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->intake()->parseHint().isEmpty(), 20000);
        QVERIFY(!m_controller->intake()->linkField()->text().contains(u'\n'));
        QCOMPARE(m_controller->intake()->domainField()->text(), m_lab->setup().domain); // the server is kept
        m_controller->intake()->linkField()->setText(QString());
        if (m_controller->intake()->configOpen())
            m_controller->intake()->toggleConfigOpen();
    }

    void presetSwitchMidScan()
    {
        m_controller->session()->toggleScan();
        QTRY_VERIFY(m_controller->session()->scanned() > 0);
        m_controller->appearance()->applyPreset(QStringLiteral("performance"));
        QVERIFY(waitForFrames(m_window, 2));
        m_controller->appearance()->applyPreset(QStringLiteral("original"));
        QVERIFY(QTest::qWaitFor([&] { return m_controller->session()->status() == Status::Done; }, 60000));
        QCOMPARE(m_controller->session()->results().size(), 2);
    }

    void fiftyScansLeakNothing()
    {
        QVERIFY(scanToEnd()); // warm-up: caches, fonts, first allocations
        const int descriptors = openDescriptors();
        const long rssBefore = residentKiB();
        for (int i = 0; i < 50; ++i)
            QVERIFY2(scanToEnd(), qPrintable(QStringLiteral("scan %1 did not end").arg(i)));
        QCOMPARE(m_controller->session()->results().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(openDescriptors() <= descriptors, 5000);
        const long grownKiB = residentKiB() - rssBefore;
        qInfo("resident memory after 50 scans: %+ld KiB", grownKiB);
        QVERIFY2(grownKiB < 16 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grownKiB)));
    }
};

QTEST_MAIN(TestWindowReliability)
#include "test_window_reliability.moc"
