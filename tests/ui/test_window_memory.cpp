// The real window's resident memory over repeated scans that each find a whole
// /24 clean, at the richest preset (row entrances, dock blur). Every scan
// replaces all 254 rows. Once warm (after the second scan) the window may only
// settle while the scene graph's store of batches fills to its ceiling: no scan
// adds more than a little, the total stays bounded, and the last scans are
// flat. Rows, or their vertex buffers, kept past a scan cost far more than that
// per scan. The scans are scripted (no network) but every frame is drawn.

#include "resident_memory.h"
#include "scripted_window.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

class TestWindowMemory : public QObject
{
    Q_OBJECT

    ScriptedWindow m_scripted;
    int m_frames = 0;

    // One scan to its end; the rows it shows, or -1 if it never finished.
    int scanOnce()
    {
        AppController &c = *m_scripted.fixture.controller;
        c.session()->toggleScan();
        if (!QTest::qWaitFor([&] { return c.session()->status() == ScanSession::ScanStatus::done; }, 240000))
            return -1;
        QTest::qWait(700); // the last entrances finish and their frames are drawn
        auto *rows = m_scripted.window->findChild<QObject *>(QStringLiteral("rowRepeater"));
        return rows ? rows->property("count").toInt() : 0;
    }

private slots:
    void initTestCase()
    {
        setUpUi();
        QList<ScriptedScan::Step> steps;
        for (int i = 1; i <= 254; ++i)
            steps.append({QStringLiteral("127.0.0.%1").arg(i), true, 1 + (i * 37) % 600, 1});
        m_scripted.make(steps).appearance()->applyPreset(QStringLiteral("original"));
        QVERIFY(m_scripted.show());
        connect(m_scripted.window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; },
                Qt::DirectConnection);
    }

    void residentMemoryStaysFlatOverAllCleanScans()
    {
        constexpr int scans = 10;
        constexpr long perScanKiB = 16 * 1024;
        constexpr long totalKiB = 40 * 1024;
        constexpr long lastScansKiB = 6 * 1024; // scans 8 to 10 together
        long warmKiB = 0;
        long lastKiB = 0;
        long seventhKiB = 0;
        for (int scan = 1; scan <= scans; ++scan) {
            m_frames = 0;
            QCOMPARE(scanOnce(), 254);
            // Growth comes from drawing the rows; a scan drawn in a few frames proves nothing.
            QVERIFY2(m_frames >= 20, qPrintable(QStringLiteral("scan %1 drew %2 frames").arg(scan).arg(m_frames)));
            const long rss = residentKiB();
            QVERIFY(rss > 0);
            qInfo("scan %d: %ld MiB resident, %d frames", scan, rss / 1024, m_frames);
            if (scan == 2)
                warmKiB = rss;
            if (scan > 2) {
                QVERIFY2(rss - lastKiB <= perScanKiB,
                         qPrintable(QStringLiteral("scan %1 added %2 KiB").arg(scan).arg(rss - lastKiB)));
                QVERIFY2(rss - warmKiB <= totalKiB,
                         qPrintable(QStringLiteral("scan %1: %2 KiB above the warm level of %3 KiB")
                                        .arg(scan)
                                        .arg(rss - warmKiB)
                                        .arg(warmKiB)));
            }
            if (scan == 7)
                seventhKiB = rss;
            lastKiB = rss;
        }
        QVERIFY2(lastKiB - seventhKiB <= lastScansKiB,
                 qPrintable(QStringLiteral("still growing: %1 KiB over the last three scans").arg(lastKiB - seventhKiB)));
    }
};

QTEST_MAIN(TestWindowMemory)
#include "test_window_memory.moc"
